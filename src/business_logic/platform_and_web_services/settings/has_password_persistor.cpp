/*
 * Keeps one boolean per vault; the vault index is part of the key, so vaults do not share a value.
 */
#include "business_logic/platform_and_web_services/settings/has_password_persistor.h"

#include "business_logic/platform_and_web_services/settings/simple_storage.h"

namespace kelvaro {

QCoro::Task<bool> HasPasswordPersistor::hasPassword(std::int64_t vaultIndex) {
    co_return (co_await _storage->getBool(SimpleStorage::buildKeyForVault(vaultIndex, kName))).value_or(false);
}
QCoro::Task<void> HasPasswordPersistor::setHasPassword(std::int64_t vaultIndex, bool value) {
    // False is stored as a value, though an absent key reads the same.
    co_await _storage->set(SimpleStorage::buildKeyForVault(vaultIndex, kName), boost::json::value(value));
}

}  // namespace kelvaro
