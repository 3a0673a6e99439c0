#pragma once

#include "business_logic/platform_and_web_services/settings/settings_persistor.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>

namespace kelvaro {

// "VAULT_<i>_HAS_FORCED_BACKUP_UPDATES": the one-time forced refresh of the backups was done.
class ShouldForceBackupUpdates final : public SettingsPersistor {
public:
    using SettingsPersistor::SettingsPersistor;
    inline static const QString kName = QStringLiteral("HAS_FORCED_BACKUP_UPDATES");
    QCoro::Task<bool> getForced(std::int64_t vaultIndex);  // false when absent
    QCoro::Task<void> setForced(std::int64_t vaultIndex);  // stores true; nothing stores false
};

}  // namespace kelvaro
