#pragma once
// The access level of a shared-vault recipient; each level grants everything the one
// before it grants. An element that is not in a shared vault is treated as owned.

#include "foundation/enum_names.h"

#include <QString>

#include <optional>

namespace kelvaro {

enum class AccessLevel { BlindAccess, ReaderAccess, EditorAccess, OwnerAccess };

// "owner", "editor" and "reader", compared exactly; anything else or none is BlindAccess.
template <>
AccessLevel fromName<AccessLevel>(const std::optional<QString>& name);
// The wire form: "blind", "reader", "editor" or "owner".
QString toName(AccessLevel level);

// Reader, editor and owner see and copy passwords, codes and notes.
bool seesSecrets(AccessLevel level);
// Editor and owner add, edit and move elements.
bool changesContent(AccessLevel level);

}  // namespace kelvaro
