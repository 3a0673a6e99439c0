/*
 * Builds the base URL that requests start from, taking the origin from the environment or else the
 * built-in constant, and passing both through the same check.
 */
#include "business_logic/platform_and_web_services/perso_api/perso_server_url.h"

#include <QUrl>

#include <stdexcept>

namespace kelvaro {

QString persoServerBaseUrlFor(const QString& origin) {
    QString text = origin.trimmed();
    while (text.endsWith(QLatin1Char('/'))) text.chop(1);
    // Checked before "/api" is added: after a query or fragment, the suffix would not extend the
    // path.
    const QUrl url(text, QUrl::StrictMode);
    const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    if (!url.isValid() || !web || url.host().isEmpty() || url.hasQuery() || url.hasFragment())
        throw std::invalid_argument("The personal server URL must be an http or https address");
    return text + QStringLiteral("/api");
}

QString persoServerBaseUrl() {
    const QString fromEnvironment = qEnvironmentVariable(kPersoServerUrlVariable);
    // A variable holding just spaces counts as unset.
    if (!fromEnvironment.trimmed().isEmpty()) return persoServerBaseUrlFor(fromEnvironment);
    return persoServerBaseUrlFor(QString::fromLatin1(kPersoServerOrigin));
}

}  // namespace kelvaro
