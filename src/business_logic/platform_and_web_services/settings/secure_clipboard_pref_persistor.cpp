/*
 * Keeps one boolean per vault that is on by default, so only a stored false turns it off.
 */
#include "business_logic/platform_and_web_services/settings/secure_clipboard_pref_persistor.h"

#include "business_logic/platform_and_web_services/settings/simple_storage.h"

namespace kelvaro {

QCoro::Task<bool> SecureClipboardPrefPersistor::isSecureClipboardActivated(std::int64_t vaultIndex) {
    co_return (co_await _storage->getBool(SimpleStorage::buildKeyForVault(vaultIndex, kName))).value_or(true);
}
QCoro::Task<void> SecureClipboardPrefPersistor::toggleSecureClipboard(std::int64_t vaultIndex, bool value) {
    // False has to be stored as a value: erasing the key would read as true again.
    co_await _storage->set(SimpleStorage::buildKeyForVault(vaultIndex, kName), boost::json::value(value));
}

}  // namespace kelvaro
