/*
 * Builds immutable account rows. A stored record and a changed copy both become a Fields value
 * that passes through make into a new shared object, so an existing row is never altered and
 * readers may keep theirs. The text form names the secret fields without receiving their values.
 */
#include "business_logic/business_state/element_states/connector_account_state.h"

#include "business_logic/external_models/elements/connector_account_dto.h"
#include "business_logic/external_models/elements/element_record_support.h"

namespace kelvaro {

using element_records::TextForm;

// f is the constructor's own value, so its texts can be moved; the base takes its four fields
// first and leaves the others intact.
ConnectorAccountState::ConnectorAccountState(Fields f)
    : CredentialElementState(std::move(f.id), std::move(f.name), std::move(f.parentID), f.isOneElementSharedVault),
      url(std::move(f.url)),
      login(std::move(f.login)),
      password(std::move(f.password)),
      note(std::move(f.note)),
      accountData(std::move(f.accountData)) {}

std::shared_ptr<const ConnectorAccountState> ConnectorAccountState::make(Fields fields) {
    return std::make_shared<const ConnectorAccountState>(std::move(fields));
}

std::shared_ptr<const ConnectorAccountState> ConnectorAccountState::fromDTO(const ConnectorAccountDTO& dto,
                                                                            bool isOneElementSharedVault) {
    // The shared-vault flag is the caller's to give; the rest is copied from the record.
    return make({.id = dto.id,
                 .name = dto.name,
                 .parentID = dto.parentID,
                 .isOneElementSharedVault = isOneElementSharedVault,
                 .url = dto.url,
                 .login = dto.login,
                 .password = dto.password,
                 .note = dto.note,
                 .accountData = dto.accountData});
}

std::shared_ptr<const ConnectorAccountState> ConnectorAccountState::copyWith(const Changes& c) const {
    // Even empty changes give a new object, unequal by identity. Setting only the name keeps the
    // other eight fields; a name set to an empty text does replace the old one.
    return make({.id = c.id.value_or(id),
                 .name = c.name.value_or(name),
                 .parentID = c.parentID.value_or(parentID),
                 .isOneElementSharedVault = c.isOneElementSharedVault.value_or(isOneElementSharedVault),
                 .url = url,
                 .login = login,
                 .password = password,
                 .note = c.note ? c.note : note,
                 .accountData = c.accountData.value_or(accountData)});
}

QString ConnectorAccountState::toString() const {
    return TextForm("ConnectorAccountState")
        .field("id", id)
        .field("name", name)
        .field("parentID", parentID)
        .field("isOneElementSharedVault", isOneElementSharedVault)
        .field("url", url)
        .field("login", login)
        .secret("password")
        .secret("note")
        .secret("accountData")
        .done();
}

}  // namespace kelvaro
