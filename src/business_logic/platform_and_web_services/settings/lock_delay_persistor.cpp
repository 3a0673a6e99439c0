/*
 * Keeps three delays per vault under separate keys: the user's own, the server's maximum and the
 * server's default. They are stored independently, and nothing here limits the user's delay to the
 * maximum or falls back on the default; that is left to the caller.
 */
#include "business_logic/platform_and_web_services/settings/lock_delay_persistor.h"

#include "business_logic/platform_and_web_services/settings/simple_storage.h"

namespace kelvaro {

namespace {
// Tests whether a number is present, not whether it is zero: 0 becomes a stored 0, while none
// stays none and makes the store erase the key.
std::optional<boost::json::value> optionalInt(std::optional<std::int64_t> value) {
    if (!value) return std::nullopt;
    return boost::json::value(*value);
}
}  // namespace

QCoro::Task<std::optional<std::int64_t>> LockDelayPersistor::getAutolockDelayInSeconds(std::int64_t vaultIndex) {
    // None tells the caller that no usable delay is stored, which differs from a stored 0.
    co_return co_await _storage->getInt(SimpleStorage::buildKeyForVault(vaultIndex, kName));
}
QCoro::Task<void> LockDelayPersistor::setAutolockDelayInSeconds(std::int64_t vaultIndex, std::int64_t seconds) {
    co_await _storage->set(SimpleStorage::buildKeyForVault(vaultIndex, kName), boost::json::value(seconds));
}

QCoro::Task<std::optional<std::int64_t>> ServerMaxLockDelayPersistor::get(std::int64_t vaultIndex) {
    co_return co_await _storage->getInt(SimpleStorage::buildKeyForVault(vaultIndex, kName));
}
QCoro::Task<void> ServerMaxLockDelayPersistor::set(std::int64_t vaultIndex, std::optional<std::int64_t> seconds) {
    co_await _storage->set(SimpleStorage::buildKeyForVault(vaultIndex, kName), optionalInt(seconds));
}

QCoro::Task<std::optional<std::int64_t>> ServerDefaultLockDelayPersistor::get(std::int64_t vaultIndex) {
    co_return co_await _storage->getInt(SimpleStorage::buildKeyForVault(vaultIndex, kName));
}
QCoro::Task<void> ServerDefaultLockDelayPersistor::set(std::int64_t vaultIndex, std::optional<std::int64_t> seconds) {
    co_await _storage->set(SimpleStorage::buildKeyForVault(vaultIndex, kName), optionalInt(seconds));
}

}  // namespace kelvaro
