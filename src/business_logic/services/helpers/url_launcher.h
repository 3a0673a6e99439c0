#pragma once
// Opening addresses with the platform's URL launcher.

#include <qcoro/qcorotask.h>

#include <QString>
#include <QUrl>

#include <optional>
#include <utility>
#include <vector>

namespace kelvaro {

// The platform's URL launcher (the desktop integration installs it; tests use a fake).
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // Completes when the platform has been asked to open the address.
    virtual QCoro::Task<void> openUrl(QUrl url) = 0;
};

using QueryParameters = std::vector<std::pair<QString, QString>>;

// Reads the url leniently; when query parameters are given they replace its query, in
// their order, each as key=value with both encoded as components.
QUrl urlToOpen(const QString& url, const std::optional<QueryParameters>& queryParameters = std::nullopt);
QCoro::Task<void> serviceOpenUrl(UrlLauncher& launcher, QString url,
                                 std::optional<QueryParameters> queryParameters = std::nullopt);

}  // namespace kelvaro
