/*
 * Declares one persistor for each of three auto-lock delays of a vault, all in seconds and all
 * optional when read. Only the two server values can be removed again through their setters.
 */
#pragma once

#include "business_logic/platform_and_web_services/settings/settings_persistor.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>

namespace kelvaro {

// "VAULT_<i>_AUTO_LOCK_DELAY_IN_SECONDS": the user's auto-lock delay.
class LockDelayPersistor final : public SettingsPersistor {
public:
    using SettingsPersistor::SettingsPersistor;
    // The part of the key after the vault prefix. The two names below begin with the same text,
    // but keys are compared whole, so the values stay apart.
    inline static const QString kName = QStringLiteral("AUTO_LOCK_DELAY_IN_SECONDS");
    QCoro::Task<std::optional<std::int64_t>> getAutolockDelayInSeconds(std::int64_t vaultIndex);
    // Stores the number as given, without comparing it with the server's maximum.
    QCoro::Task<void> setAutolockDelayInSeconds(std::int64_t vaultIndex, std::int64_t seconds);
};
// "VAULT_<i>_AUTO_LOCK_DELAY_IN_SECONDS_SERVER_MAX": the longest delay the pro server allows.
class ServerMaxLockDelayPersistor final : public SettingsPersistor {
public:
    using SettingsPersistor::SettingsPersistor;
    inline static const QString kName = QStringLiteral("AUTO_LOCK_DELAY_IN_SECONDS_SERVER_MAX");
    // None when no maximum is stored, which is not the same as 0.
    QCoro::Task<std::optional<std::int64_t>> get(std::int64_t vaultIndex);
    QCoro::Task<void> set(std::int64_t vaultIndex, std::optional<std::int64_t> seconds);  // none removes it
};
// "VAULT_<i>_AUTO_LOCK_DELAY_IN_SECONDS_SERVER_DEFAULT": the pro server's default delay.
class ServerDefaultLockDelayPersistor final : public SettingsPersistor {
public:
    using SettingsPersistor::SettingsPersistor;
    inline static const QString kName = QStringLiteral("AUTO_LOCK_DELAY_IN_SECONDS_SERVER_DEFAULT");
    QCoro::Task<std::optional<std::int64_t>> get(std::int64_t vaultIndex);
    QCoro::Task<void> set(std::int64_t vaultIndex, std::optional<std::int64_t> seconds);  // none removes it
};

}  // namespace kelvaro
