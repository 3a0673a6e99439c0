/*
 * Builds the immutable account objects that the screens hold, from a DTO or from an earlier state
 * with some fields replaced. Both paths fill a Fields value and hand it to make, which moves it
 * into one shared const object. The URL placeholders are dropped on the DTO path alone, so make
 * and copyWith keep the urls they are given.
 */
#include "business_logic/business_state/element_states/internet_account_state.h"

#include "business_logic/external_models/elements/element_record_support.h"
#include "business_logic/external_models/elements/internet_account_dto.h"

namespace kelvaro {

using element_records::TextForm;

InternetAccountState::InternetAccountState(Fields f)
    : CredentialElementState(std::move(f.id), std::move(f.name), std::move(f.parentID), f.isOneElementSharedVault),
      urls(std::move(f.urls)),
      login(std::move(f.login)),
      password(std::move(f.password)),
      note(std::move(f.note)),
      totp(std::move(f.totp)) {}

std::shared_ptr<const InternetAccountState> InternetAccountState::make(Fields fields) {
    return std::make_shared<const InternetAccountState>(std::move(fields));
}

std::shared_ptr<const InternetAccountState> InternetAccountState::fromDTO(const InternetAccountDTO& dto,
                                                                          bool isOneElementSharedVault) {
    return make({.id = dto.id,
                 .name = dto.name,
                 .parentID = dto.parentID,
                 .isOneElementSharedVault = isOneElementSharedVault,
                 .urls = withoutUrlPlaceholders(dto.urls),
                 .login = dto.login,
                 .password = dto.password,
                 .note = dto.note,
                 .totp = dto.totpV2});
}

// For note and totp the outer optional says whether to change the field and the inner one is the
// new value. An outer value holding an empty inner one clears the field, while a plain
// std::nullopt leaves the outer one empty and so keeps it.
std::shared_ptr<const InternetAccountState> InternetAccountState::copyWith(const Changes& c) const {
    return make({.id = c.id.value_or(id),
                 .name = c.name.value_or(name),
                 .parentID = c.parentID.value_or(parentID),
                 .isOneElementSharedVault = c.isOneElementSharedVault.value_or(isOneElementSharedVault),
                 .urls = c.urls.value_or(urls),
                 .login = c.login.value_or(login),
                 .password = c.password.value_or(password),
                 .note = c.note.value_or(note),
                 .totp = c.totp ? *c.totp : std::optional<TotpUrlDescriptor>(totp)});
}

// The password and the note go through secret(), which is given the field's name but not its
// value. A field added here that holds private text needs the same call. The login and the urls
// are written as they are.
QString InternetAccountState::toString() const {
    return TextForm("InternetAccountState")
        .field("id", id)
        .field("name", name)
        .field("parentID", parentID)
        .field("isOneElementSharedVault", isOneElementSharedVault)
        .field("urls", urls)
        .field("login", login)
        .secret("password")
        .secret("note")
        .field("totp", totp ? totp->toString() : QStringLiteral("null"))
        .done();
}

}  // namespace kelvaro
