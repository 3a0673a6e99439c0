/*
 * Builds the address to open, then hands it to the launcher.
 */
#include "business_logic/services/helpers/url_launcher.h"

#include "business_logic/services/helpers/http_basic.h"
#include "business_logic/services/helpers/safe_uri.h"

#include <QStringList>

namespace kelvaro {

QUrl urlToOpen(const QString& url, const std::optional<QueryParameters>& queryParameters) {
    QUrl result = parseUnsafeUri(url).url();
    if (queryParameters) {
        QStringList entries;
        for (const auto& [key, value] : *queryParameters)
            entries.append(encodeUriComponent(key) + QLatin1Char('=') + encodeUriComponent(value));
        // The entries are already encoded, so an "&" inside a value stays "%26" and splits
        // nothing. An empty list still discards the address's own query.
        result.setQuery(entries.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    return result;
}

// The texts are copied into the coroutine; launcher is a reference and must outlive the task.
QCoro::Task<void> serviceOpenUrl(UrlLauncher& launcher, QString url, std::optional<QueryParameters> queryParameters) {
    co_await launcher.openUrl(urlToOpen(url, queryParameters));
}

}  // namespace kelvaro
