#include "kelvaro_core_desktop/desktop_url_launcher.h"

#include "foundation/exceptions/browser_exceptions.h"

#include <QDesktopServices>

namespace kelvaro {

QCoro::Task<void> DesktopUrlLauncher::openUrl(QUrl url) {
    // The address is never put into the failure: it may carry a mail body or a query.
    if (!QDesktopServices::openUrl(url))
        throw CannotOpenBrowser(QStringLiteral("desktop default for ") + url.scheme(), -1, QString());
    co_return;
}

}  // namespace kelvaro
