#pragma once
// "BROWSER_EXTENSION_QUICK_MODE_CACHE": the browser extension's quick-mode cache ({"port",
// "authorizedSessions"}), stored as a text protected for the current user, since it holds
// the sessions' keys. An object stored in the clear by an earlier installation is still read;
// the next setCache stores it protected.

#include "business_logic/external_models/browser_extension/browser_extension_quick_mode_cache.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

class SimpleStorage;
class UserDataProtector;

class BrowserExtensionUnsafeConfigPersistor {
public:
    inline static const QString kKey = QStringLiteral("BROWSER_EXTENSION_QUICK_MODE_CACHE");

    BrowserExtensionUnsafeConfigPersistor(std::shared_ptr<SimpleStorage> storage,
                                          std::shared_ptr<UserDataProtector> protector);

    // Stores the port and the sessions as a BrowserExtensionQuickModeCache.
    QCoro::Task<void> setCache(std::int64_t port, std::vector<AuthorizedSessions> authorizedSessions);
    // None when absent; fails when the stored value is neither this user's protected text of a
    // cache nor a cache's JSON object.
    QCoro::Task<std::optional<BrowserExtensionQuickModeCache>> getCache();
    QCoro::Task<void> removeCache();

private:
    std::shared_ptr<SimpleStorage> _storage;
    std::shared_ptr<UserDataProtector> _protector;
};

}  // namespace kelvaro
