/*
 * Implements the settings persistors on top of SimpleStorage, which they share through the base
 * class. Per-vault settings build their key from the vault index and kName, global ones use kKey
 * directly. Getters await a typed read and put the setting's default in place of none, or pass
 * none on where the caller has to decide. Setters hand over a JSON value, or an empty optional to
 * erase the key.
 */
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"

#include "business_logic/platform_and_web_services/settings/simple_storage.h"
#include "foundation/json_io.h"

namespace kelvaro {

namespace {
// For example, index 2 and HAS_PASSWORD give VAULT_2_HAS_PASSWORD.
QString vaultKey(std::int64_t vaultIndex, const QString& name) {
    return SimpleStorage::buildKeyForVault(vaultIndex, name);
}

// Carries the absence of a number over to the store, where it means removal. A present 0 is stored
// as 0.
std::optional<boost::json::value> optionalInt(std::optional<std::int64_t> value) {
    if (!value) return std::nullopt;
    return boost::json::value(*value);
}
}  // namespace

QCoro::Task<bool> HasPasswordPersistor::hasPassword(std::int64_t vaultIndex) {
    co_return (co_await _storage->getBool(vaultKey(vaultIndex, kName))).value_or(false);
}
QCoro::Task<void> HasPasswordPersistor::setHasPassword(std::int64_t vaultIndex, bool value) {
    co_await _storage->set(vaultKey(vaultIndex, kName), boost::json::value(value));
}

QCoro::Task<bool> ShouldForceBackupUpdates::getForced(std::int64_t vaultIndex) {
    co_return (co_await _storage->getBool(vaultKey(vaultIndex, kName))).value_or(false);
}
QCoro::Task<void> ShouldForceBackupUpdates::setForced(std::int64_t vaultIndex) {
    // There is no value parameter: once set, the flag stays true until the key is erased, for
    // example with the vault's other settings.
    co_await _storage->set(vaultKey(vaultIndex, kName), boost::json::value(true));
}

QCoro::Task<std::optional<std::int64_t>> LockDelayPersistor::getAutolockDelayInSeconds(std::int64_t vaultIndex) {
    // None is passed on, so the caller picks the delay to use when nothing valid is stored.
    co_return co_await _storage->getInt(vaultKey(vaultIndex, kName));
}
QCoro::Task<void> LockDelayPersistor::setAutolockDelayInSeconds(std::int64_t vaultIndex, std::int64_t seconds) {
    co_await _storage->set(vaultKey(vaultIndex, kName), boost::json::value(seconds));
}

QCoro::Task<std::optional<std::int64_t>> ServerMaxLockDelayPersistor::get(std::int64_t vaultIndex) {
    co_return co_await _storage->getInt(vaultKey(vaultIndex, kName));
}
QCoro::Task<void> ServerMaxLockDelayPersistor::set(std::int64_t vaultIndex, std::optional<std::int64_t> seconds) {
    // None erases the earlier maximum, so a limit that no longer applies does not linger.
    co_await _storage->set(vaultKey(vaultIndex, kName), optionalInt(seconds));
}

QCoro::Task<std::optional<std::int64_t>> ServerDefaultLockDelayPersistor::get(std::int64_t vaultIndex) {
    co_return co_await _storage->getInt(vaultKey(vaultIndex, kName));
}
QCoro::Task<void> ServerDefaultLockDelayPersistor::set(std::int64_t vaultIndex, std::optional<std::int64_t> seconds) {
    co_await _storage->set(vaultKey(vaultIndex, kName), optionalInt(seconds));
}

QCoro::Task<bool> LockWithSessionPersistor::getShouldAutolockWithSession(std::int64_t vaultIndex) {
    co_return (co_await _storage->getBool(vaultKey(vaultIndex, kName))).value_or(false);
}
QCoro::Task<void> LockWithSessionPersistor::setShouldAutolockWithSession(std::int64_t vaultIndex, bool value) {
    co_await _storage->set(vaultKey(vaultIndex, kName), boost::json::value(value));
}

QCoro::Task<bool> SecureClipboardPrefPersistor::isSecureClipboardActivated(std::int64_t vaultIndex) {
    // The default is true here, unlike the other flags in these persistors, so a missing or
    // mistyped value leaves the secure clipboard on.
    co_return (co_await _storage->getBool(vaultKey(vaultIndex, kName))).value_or(true);
}
QCoro::Task<void> SecureClipboardPrefPersistor::toggleSecureClipboard(std::int64_t vaultIndex, bool value) {
    co_await _storage->set(vaultKey(vaultIndex, kName), boost::json::value(value));
}

QCoro::Task<QSet<QString>> FoldingStatePersistor::getFoldingState(std::int64_t vaultIndex) {
    const auto stored = co_await _storage->getStringList(vaultKey(vaultIndex, kName));
    // A list with even one entry that is not a text also ends here, as getStringList rejects it
    // whole.
    if (!stored) co_return QSet<QString>();
    co_return QSet<QString>(stored->begin(), stored->end());
}
QCoro::Task<void> FoldingStatePersistor::setFoldingState(std::int64_t vaultIndex, QStringList folderIds) {
    // Keeps the first of equal ids. Order still counts for the store: a, b and then b, a are
    // different lists, so the second is written to the file again.
    folderIds.removeDuplicates();
    boost::json::array list;
    for (const QString& id : folderIds) list.push_back(json::stringValue(id));
    co_await _storage->set(vaultKey(vaultIndex, kName), boost::json::value(std::move(list)));
}

QCoro::Task<std::optional<boost::json::object>> AppRatingPersistor::get() {
    co_return co_await _storage->getObject(kKey);
}
QCoro::Task<void> AppRatingPersistor::set(boost::json::object state) {
    co_await _storage->set(kKey, boost::json::value(std::move(state)));
}

QCoro::Task<bool> BrowserExtensionForceSafePersistor::get() {
    co_return (co_await _storage->getBool(kKey)).value_or(false);
}
QCoro::Task<void> BrowserExtensionForceSafePersistor::set(bool value) {
    co_await _storage->set(kKey, boost::json::value(value));
}
QCoro::Task<void> BrowserExtensionForceSafePersistor::remove() {
    // Erases the key rather than storing false; get answers false either way.
    co_await _storage->set(kKey, std::nullopt);
}

}  // namespace kelvaro
