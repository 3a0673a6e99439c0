/*
 * Brings pro server addresses to one comparable form and decides which may be contacted. Comparing
 * and checking share one lenient parse; the form to store is built apart and throws on text that
 * does not parse.
 */
#include "business_logic/stories/pro_vault/setup/pro_setup_services.h"

#include <QHostAddress>
#include <QUrl>

#include <stdexcept>

namespace kelvaro {

namespace {

QUrl parsed(const QString& text) {
    QString cleaned = text.trimmed();
    if (cleaned.endsWith(QLatin1Char('/'))) cleaned.chop(1);
    // Read leniently, as the stored form is: "bank a" and "bank%20a" name one server.
    return QUrl(cleaned, QUrl::TolerantMode).adjusted(QUrl::NormalizePathSegments);
}

// A server address without a path names the company of bank id 1.
QUrl withDefaultBankId(QUrl uri) {
    if (uri.isValid() && uri.path().isEmpty()) uri.setPath(QStringLiteral("/1"));
    return uri;
}

}  // namespace

QUrl serverUriWithDefaultBankId(const QString& serverUrl) {
    QUrl uri(serverUrl.trimmed(), QUrl::TolerantMode);
    if (!uri.isValid()) throw std::invalid_argument("Not a valid server url");
    if (uri.path() == QLatin1String("/")) uri.setPath(QString());
    return withDefaultBankId(std::move(uri));
}

bool sameProServerUrl(const QString& a, const QString& b) {
    const QUrl left = withDefaultBankId(parsed(a));
    const QUrl right = withDefaultBankId(parsed(b));
    // If either side does not parse, the trimmed texts decide.
    return left.isValid() && right.isValid() ? left == right : a.trimmed() == b.trimmed();
}

bool isAcceptableProServerUrl(const QString& url) {
    const QUrl uri = parsed(url);
    if (!uri.isValid() || uri.host().isEmpty()) return false;
    if (uri.scheme() == QLatin1String("https")) return true;
    if (uri.host() == QLatin1String("localhost")) return true;
    // Host names are not resolved here: anything but an IP literal gives a null address and is
    // refused.
    const QHostAddress address(uri.host());
    return !address.isNull() && address.isLoopback();
}

}  // namespace kelvaro
