#pragma once

#include "business_logic/platform_and_web_services/settings/settings_persistor.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>

namespace kelvaro {

// "VAULT_<i>_HAS_PASSWORD": the vault has a master password of the user's own.
class HasPasswordPersistor final : public SettingsPersistor {
public:
    using SettingsPersistor::SettingsPersistor;
    inline static const QString kName = QStringLiteral("HAS_PASSWORD");
    QCoro::Task<bool> hasPassword(std::int64_t vaultIndex);  // false when absent
    QCoro::Task<void> setHasPassword(std::int64_t vaultIndex, bool value);
};

}  // namespace kelvaro
