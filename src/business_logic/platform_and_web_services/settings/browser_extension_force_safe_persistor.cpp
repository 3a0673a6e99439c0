/*
 * Keeps one global flag, which reads as false until something true is stored.
 */
#include "business_logic/platform_and_web_services/settings/browser_extension_force_safe_persistor.h"

#include "business_logic/platform_and_web_services/settings/simple_storage.h"

namespace kelvaro {

QCoro::Task<bool> BrowserExtensionForceSafePersistor::get() {
    co_return (co_await _storage->getBool(kKey)).value_or(false);
}
QCoro::Task<void> BrowserExtensionForceSafePersistor::set(bool value) {
    co_await _storage->set(kKey, boost::json::value(value));
}
QCoro::Task<void> BrowserExtensionForceSafePersistor::remove() {
    // An empty optional erases the key, so get answers false as after set(false), but nothing
    // stays stored.
    co_await _storage->set(kKey, std::nullopt);
}

}  // namespace kelvaro
