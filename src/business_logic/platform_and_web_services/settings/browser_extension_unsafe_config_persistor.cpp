/*
 * Keeps the quick-mode cache under one global key. setCache turns the port and sessions into JSON
 * text, has it protected and stores the result; getCache undoes these steps in reverse.
 */
#include "business_logic/platform_and_web_services/settings/browser_extension_unsafe_config_persistor.h"

#include "business_logic/platform_and_web_services/persistors/user_data_protector.h"
#include "business_logic/platform_and_web_services/settings/simple_storage.h"
#include "foundation/json_io.h"

namespace kelvaro {

BrowserExtensionUnsafeConfigPersistor::BrowserExtensionUnsafeConfigPersistor(
    std::shared_ptr<SimpleStorage> storage, std::shared_ptr<UserDataProtector> protector)
    : _storage(std::move(storage)), _protector(std::move(protector)) {}

QCoro::Task<void> BrowserExtensionUnsafeConfigPersistor::setCache(std::int64_t port,
                                                                  std::vector<AuthorizedSessions> authorizedSessions) {
    const BrowserExtensionQuickModeCache cache{port, std::move(authorizedSessions)};
    const QString protectedText = co_await _protector->protect(json::writeQString(cache.toJson()));
    co_await _storage->set(kKey, json::stringValue(protectedText));
}

QCoro::Task<std::optional<BrowserExtensionQuickModeCache>> BrowserExtensionUnsafeConfigPersistor::getCache() {
    // Read untyped first: getString would report an object as a wrong type and answer none.
    const auto stored = co_await _storage->get(kKey);
    if (!stored || stored->is_null()) co_return std::nullopt;
    // Written in the clear by earlier versions.
    if (stored->is_object()) co_return BrowserExtensionQuickModeCache::fromJson(stored->as_object());
    // Anything else is reported by the store and reads as no cache.
    const auto text = co_await _storage->getString(kKey);
    // Also none if the key was removed between the two reads, since each takes the store's lock
    // separately.
    if (!text) co_return std::nullopt;
    // Nothing is caught here, so a failure to parse the text reaches the caller instead of reading
    // as no cache.
    const QString plain = co_await _protector->unprotect(*text);
    co_return BrowserExtensionQuickModeCache::fromJson(
        json::asObject(json::parse(plain.toStdString()), kKey.toStdString()));
}

QCoro::Task<void> BrowserExtensionUnsafeConfigPersistor::removeCache() {
    co_await _storage->set(kKey, std::nullopt);
}

}  // namespace kelvaro
