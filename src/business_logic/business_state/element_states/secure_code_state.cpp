/*
 * Builds the immutable secure code objects, from a DTO or as a changed copy of an existing state.
 * Both ways fill a Fields value and pass through make, so there is a single place of allocation.
 * The DTO has no part in the shared vault flag, which the caller supplies.
 */
#include "business_logic/business_state/element_states/secure_code_state.h"

#include "business_logic/external_models/elements/element_record_support.h"
#include "business_logic/external_models/elements/secure_code_dto.h"

namespace kelvaro {

using element_records::TextForm;

SecureCodeState::SecureCodeState(Fields f)
    : CredentialElementState(std::move(f.id), std::move(f.name), std::move(f.parentID), f.isOneElementSharedVault),
      code(std::move(f.code)),
      note(std::move(f.note)) {}

std::shared_ptr<const SecureCodeState> SecureCodeState::make(Fields fields) {
    return std::make_shared<const SecureCodeState>(std::move(fields));
}

std::shared_ptr<const SecureCodeState> SecureCodeState::fromDTO(const SecureCodeDTO& dto,
                                                                bool isOneElementSharedVault) {
    return make({.id = dto.id,
                 .name = dto.name,
                 .parentID = dto.parentID,
                 .isOneElementSharedVault = isOneElementSharedVault,
                 .code = dto.code,
                 .note = dto.note});
}

// The note is an optional inside an optional: an outer none keeps the current note, and an outer
// value with an empty inner one removes it. For the other fields a present empty string replaces
// the old text.
std::shared_ptr<const SecureCodeState> SecureCodeState::copyWith(const Changes& c) const {
    return make({.id = c.id.value_or(id),
                 .name = c.name.value_or(name),
                 .parentID = c.parentID.value_or(parentID),
                 .isOneElementSharedVault = c.isOneElementSharedVault.value_or(isOneElementSharedVault),
                 .code = c.code.value_or(code),
                 .note = c.note.value_or(note)});
}

// The code and the note are passed by name only, so their values cannot reach the text.
QString SecureCodeState::toString() const {
    return TextForm("SecureCodeState")
        .field("id", id)
        .field("name", name)
        .field("parentID", parentID)
        .field("isOneElementSharedVault", isOneElementSharedVault)
        .secret("code")
        .secret("note")
        .done();
}

}  // namespace kelvaro
