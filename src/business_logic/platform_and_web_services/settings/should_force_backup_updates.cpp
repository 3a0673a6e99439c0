/*
 * Keeps one flag per vault that starts as false and can only be switched on through this class.
 */
#include "business_logic/platform_and_web_services/settings/should_force_backup_updates.h"

#include "business_logic/platform_and_web_services/settings/simple_storage.h"

namespace kelvaro {

QCoro::Task<bool> ShouldForceBackupUpdates::getForced(std::int64_t vaultIndex) {
    co_return (co_await _storage->getBool(SimpleStorage::buildKeyForVault(vaultIndex, kName))).value_or(false);
}
QCoro::Task<void> ShouldForceBackupUpdates::setForced(std::int64_t vaultIndex) {
    // Repeating the call is harmless: the store skips writing an unchanged value when its file is
    // up to date.
    co_await _storage->set(SimpleStorage::buildKeyForVault(vaultIndex, kName), boost::json::value(true));
}

}  // namespace kelvaro
