#pragma once
// One small persistor per setting, each owning one key of the settings store: a per-vault
// key "VAULT_<i>_<name>" or a global one. Reads answer the setting's default when the key
// is absent or when the stored value has another type (which the store reports).

#include <boost/json/object.hpp>

#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace kelvaro {

class SimpleStorage;

class SettingsPersistor {
public:
    explicit SettingsPersistor(std::shared_ptr<SimpleStorage> storage) : _storage(std::move(storage)) {}

protected:
    std::shared_ptr<SimpleStorage> _storage;
};

// "VAULT_<i>_HAS_PASSWORD": the vault has a master password of the user's own.
class HasPasswordPersistor final : public SettingsPersistor {
public:
    using SettingsPersistor::SettingsPersistor;
    inline static const QString kName = QStringLiteral("HAS_PASSWORD");
    QCoro::Task<bool> hasPassword(std::int64_t vaultIndex);  // false when absent
    QCoro::Task<void> setHasPassword(std::int64_t vaultIndex, bool value);
};

// "VAULT_<i>_HAS_FORCED_BACKUP_UPDATES": the one-time forced refresh of the backups was done.
class ShouldForceBackupUpdates final : public SettingsPersistor {
public:
    using SettingsPersistor::SettingsPersistor;
    inline static const QString kName = QStringLiteral("HAS_FORCED_BACKUP_UPDATES");
    QCoro::Task<bool> getForced(std::int64_t vaultIndex);  // false when absent
    QCoro::Task<void> setForced(std::int64_t vaultIndex);  // stores true; nothing stores false
};

// "VAULT_<i>_AUTO_LOCK_DELAY_IN_SECONDS": the user's auto-lock delay.
class LockDelayPersistor final : public SettingsPersistor {
public:
    using SettingsPersistor::SettingsPersistor;
    inline static const QString kName = QStringLiteral("AUTO_LOCK_DELAY_IN_SECONDS");
    QCoro::Task<std::optional<std::int64_t>> getAutolockDelayInSeconds(std::int64_t vaultIndex);
    QCoro::Task<void> setAutolockDelayInSeconds(std::int64_t vaultIndex, std::int64_t seconds);
};

// "VAULT_<i>_AUTO_LOCK_DELAY_IN_SECONDS_SERVER_MAX": the longest delay the pro server allows.
class ServerMaxLockDelayPersistor final : public SettingsPersistor {
public:
    using SettingsPersistor::SettingsPersistor;
    inline static const QString kName = QStringLiteral("AUTO_LOCK_DELAY_IN_SECONDS_SERVER_MAX");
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

// "VAULT_<i>_AUTOLOCK_WITH_SESSION": the vault locks when the user's session locks.
class LockWithSessionPersistor final : public SettingsPersistor {
public:
    using SettingsPersistor::SettingsPersistor;
    inline static const QString kName = QStringLiteral("AUTOLOCK_WITH_SESSION");
    QCoro::Task<bool> getShouldAutolockWithSession(std::int64_t vaultIndex);  // false when absent
    QCoro::Task<void> setShouldAutolockWithSession(std::int64_t vaultIndex, bool value);
};

// "VAULT_<i>_SHOULD_USE_SECURE_CLIPBOARD": copies go through the secure clipboard.
class SecureClipboardPrefPersistor final : public SettingsPersistor {
public:
    using SettingsPersistor::SettingsPersistor;
    inline static const QString kName = QStringLiteral("SHOULD_USE_SECURE_CLIPBOARD");
    QCoro::Task<bool> isSecureClipboardActivated(std::int64_t vaultIndex);         // true when absent
    QCoro::Task<void> toggleSecureClipboard(std::int64_t vaultIndex, bool value);  // stores the value given
};

// "VAULT_<i>_FOLDED_FOLDERS": the folders shown folded, as a list of folder ids.
class FoldingStatePersistor final : public SettingsPersistor {
public:
    using SettingsPersistor::SettingsPersistor;
    inline static const QString kName = QStringLiteral("FOLDED_FOLDERS");
    // Empty when absent, or when the stored value is not a list of texts.
    QCoro::Task<QSet<QString>> getFoldingState(std::int64_t vaultIndex);
    // Stored as a list in the given order, each id once.
    QCoro::Task<void> setFoldingState(std::int64_t vaultIndex, QStringList folderIds);
};

// "APP_RATING": the state of the request to rate the app, {"nbOpenings", "lastRequestDate",
// "firstCheckDate"}. The caller turns it into its record and supplies the default state.
class AppRatingPersistor final : public SettingsPersistor {
public:
    using SettingsPersistor::SettingsPersistor;
    inline static const QString kKey = QStringLiteral("APP_RATING");
    QCoro::Task<std::optional<boost::json::object>> get();  // none when absent
    QCoro::Task<void> set(boost::json::object state);
};

// "BROWSER_EXTENSION_FORCE_SAFE_PERSISTOR": the user chose the safe extension set-up.
class BrowserExtensionForceSafePersistor final : public SettingsPersistor {
public:
    using SettingsPersistor::SettingsPersistor;
    inline static const QString kKey = QStringLiteral("BROWSER_EXTENSION_FORCE_SAFE_PERSISTOR");
    QCoro::Task<bool> get();  // false when absent
    QCoro::Task<void> set(bool value);
    QCoro::Task<void> remove();
};

}  // namespace kelvaro
