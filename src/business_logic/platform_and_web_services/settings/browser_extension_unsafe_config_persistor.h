#pragma once
// "BROWSER_EXTENSION_QUICK_MODE_CACHE": the browser extension's quick-mode cache ({"port",
// "authorizedSessions"}), stored as a text protected for the current user, since it holds
// the sessions' keys. An object stored in the clear by an earlier installation is still read;
// the next setCache stores it protected.

#include <boost/json/object.hpp>

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace kelvaro {

class SimpleStorage;
class UserDataProtector;

class BrowserExtensionUnsafeConfigPersistor {
public:
    inline static const QString kKey = QStringLiteral("BROWSER_EXTENSION_QUICK_MODE_CACHE");

    BrowserExtensionUnsafeConfigPersistor(std::shared_ptr<SimpleStorage> storage,
                                          std::shared_ptr<UserDataProtector> protector);

    // The cache's JSON object (the record's toJson form).
    QCoro::Task<void> setCache(boost::json::object cache);
    // None when absent; fails when the stored value is neither this user's protected text
    // nor a JSON object.
    QCoro::Task<std::optional<boost::json::object>> getCache();
    QCoro::Task<void> removeCache();

    // Typed forms over the cache record (toJson() and fromJson(object)).
    template <typename Cache>
    QCoro::Task<void> setCacheRecord(Cache cache) {
        co_await setCache(cache.toJson());
    }
    template <typename Cache>
    QCoro::Task<std::optional<Cache>> getCacheRecord() {
        auto json = co_await getCache();
        if (!json) co_return std::nullopt;
        co_return Cache::fromJson(*json);
    }

private:
    std::shared_ptr<SimpleStorage> _storage;
    std::shared_ptr<UserDataProtector> _protector;
};

}  // namespace kelvaro
