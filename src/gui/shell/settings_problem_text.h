#pragma once
// What the user is told when the settings file or one of its values could not be read: in words,
// with each setting under the name the user knows it by.

#include "business_logic/platform_and_web_services/settings/simple_storage.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace kelvaro {

// The name of a vault as the vault list shows it; none for an index it does not hold.
using VaultNameOf = std::function<std::optional<QString>(std::int64_t vaultIndex)>;

QString settingsProblemText(const SettingsProblem& problem, const VaultNameOf& vaultNameOf = {});

// A setting's readable name from its name in the file ("USES_BIOMETRY", "APP_RATING"); a name
// the program does not read is given as it stands.
QString readableSettingName(const QString& settingName);

}  // namespace kelvaro
