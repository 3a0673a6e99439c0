#pragma once

#include "business_logic/platform_and_web_services/settings/settings_persistor.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>

namespace kelvaro {

// "VAULT_<i>_AUTOLOCK_WITH_SESSION": the vault locks when the user's session locks.
class LockWithSessionPersistor final : public SettingsPersistor {
public:
    using SettingsPersistor::SettingsPersistor;
    inline static const QString kName = QStringLiteral("AUTOLOCK_WITH_SESSION");
    QCoro::Task<bool> getShouldAutolockWithSession(std::int64_t vaultIndex);  // false when absent
    QCoro::Task<void> setShouldAutolockWithSession(std::int64_t vaultIndex, bool value);
};

}  // namespace kelvaro
