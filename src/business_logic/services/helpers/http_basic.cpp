/*
 * Rebuilds an address with a login and password in it, from the scheme, host, port and path of the
 * source; user information already there is not carried over.
 */
#include "business_logic/services/helpers/http_basic.h"

#include <QUrl>

namespace kelvaro {

// The result is plain ASCII, so Latin-1 loses nothing: "é@" becomes "%C3%A9%40".
QString encodeUriComponent(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!~*'()")));
}

SafeUri buildHttpBasicUrl(const SafeUri& uri, const QString& login, const QString& password) {
    if (uri.isLastResort()) return uri;
    const QUrl& source = uri.url();
    QString host = source.host(QUrl::FullyEncoded);
    // QUrl gives an IPv6 host without its brackets; "::1" must become "[::1]", or its colons would
    // read as a port separator.
    if (host.contains(QLatin1Char(':'))) host = QLatin1Char('[') + host + QLatin1Char(']');
    QString text = source.scheme() + QStringLiteral("://") + encodeUriComponent(login) + QLatin1Char(':') +
                   encodeUriComponent(password) + QLatin1Char('@') + host;
    if (source.port() != -1 && source.port() != defaultPortOfScheme(source.scheme()))
        text += QLatin1Char(':') + QString::number(source.port());
    text += source.path(QUrl::FullyEncoded);
    QUrl url(text, QUrl::StrictMode);
    // If the assembled text does not parse strictly, the source address comes back without the
    // credentials.
    if (!url.isValid()) return uri;
    return SafeUri(url);
}

QString buildHttpBasicUrlString(const QString& url, const QString& login, const QString& password) {
    return buildHttpBasicUrl(parseUnsafeUri(url), login, password).toString();
}

}  // namespace kelvaro
