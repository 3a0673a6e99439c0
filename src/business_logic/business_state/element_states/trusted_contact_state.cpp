/*
 * Copies a trusted contact from its DTO into an immutable object for the screens. The data passes
 * through Fields, whose named members keep the five flags from being swapped on the way, and
 * toString writes them all back out under the same names.
 */
#include "business_logic/business_state/element_states/trusted_contact_state.h"

#include "business_logic/external_models/elements/element_record_support.h"
#include "business_logic/external_models/perso_server/trusted_contact_data.h"

namespace kelvaro {

TrustedContactState::TrustedContactState(Fields f)
    : id(std::move(f.id)),
      name(std::move(f.name)),
      invitationPending(f.invitationPending),
      hasMyDataBackup(f.hasMyDataBackup),
      iHaveHisDataBackup(f.iHaveHisDataBackup),
      hasMyMasterPasswordBackup(f.hasMyMasterPasswordBackup),
      iHaveHisMasterPasswordBackup(f.iHaveHisMasterPasswordBackup) {}

// The flags are copied one by one with no check between them. A flag left out here would still
// compile and take the default from Fields: a pending invitation and no backups.
std::shared_ptr<const TrustedContactState> TrustedContactState::fromState(const TrustedContactDTO& contact) {
    return std::make_shared<const TrustedContactState>(Fields{
        .id = contact.id,
        .name = contact.name,
        .invitationPending = contact.invitationPending,
        .hasMyDataBackup = contact.hasMyDataBackup,
        .iHaveHisDataBackup = contact.iHaveHisDataBackup,
        .hasMyMasterPasswordBackup = contact.hasMyMasterPasswordBackup,
        .iHaveHisMasterPasswordBackup = contact.iHaveHisMasterPasswordBackup,
    });
}

// Every field is written in clear, so a private field added later must not simply follow this
// pattern.
QString TrustedContactState::toString() const {
    return element_records::TextForm("TrustedContactState")
        .field("id", id)
        .field("name", name)
        .field("invitationPending", invitationPending)
        .field("hasMyDataBackup", hasMyDataBackup)
        .field("iHaveHisDataBackup", iHaveHisDataBackup)
        .field("hasMyMasterPasswordBackup", hasMyMasterPasswordBackup)
        .field("iHaveHisMasterPasswordBackup", iHaveHisMasterPasswordBackup)
        .done();
}

}  // namespace kelvaro
