#pragma once
// How the application was installed: from the store package or with the installer.

#include <QString>

#include <optional>

namespace kelvaro {

enum class InstallType { store, msi };

// None and "store" give store; any other text gives msi.
InstallType installTypeFromJson(const std::optional<QString>& text);
// The value's name, as written: "store" or "msi".
QString toName(InstallType type);
// "InstallType.msi".
QString toString(InstallType type);

}  // namespace kelvaro
