/*
 * Filters the trusted contacts of the open personal vault down to those that the element's shared
 * vault does not yet count as recipients. The shared vault is looked up once from the element id,
 * then each contact is matched by server vault id.
 */
#include "business_logic/business_to_ui_model/contacts/invitable_contact_list.h"

#include "business_logic/business_state/vault_state/perso_vault_state.h"
#include "business_logic/external_models/elements/element_id.h"

#include <algorithm>

namespace kelvaro {

std::vector<std::shared_ptr<const TrustedContactState>> invitableContactList(const StateRoots& roots,
                                                                             const VaultServices& services,
                                                                             const QString& elementId) {
    std::vector<std::shared_ptr<const TrustedContactState>> invitable;
    const auto& vault = roots.currentVault.value();
    if (!vault || vault->isPro || !services.unlockedPersoVaultState) return invitable;
    const auto state = services.unlockedPersoVaultState(vault->index);
    if (!state) return invitable;

    // The lookup may find nothing, or an empty pointer. Both mean no known recipients, so every
    // contact is then listed.
    const auto* sharedVault = state->sharedVaults.find(ElementIDX::parentSharedVaultID(elementId));
    for (const auto& contact : state->trustedContacts) {
        // With recipients 7 and 9, a contact with server id 7 is left out, while one with id 8 or
        // with no id is kept.
        const bool isRecipient = sharedVault && *sharedVault && contact.serverVaultID &&
                                 std::any_of((*sharedVault)->recipients.begin(), (*sharedVault)->recipients.end(),
                                             [&contact](const PersoSharedVaultRecipient& r) {
                                                 return r.serverId == *contact.serverVaultID;
                                             });
        if (!isRecipient) invitable.push_back(TrustedContactState::fromState(contact));
    }
    return invitable;
}

}  // namespace kelvaro
