#include "business_logic/services/helpers/safe_uri.h"

#include <QRegularExpression>

namespace kelvaro {

namespace {

// Tolerant mode: like the addresses users type, an invalid character in a path or a query
// is encoded rather than refused; a malformed host or port still fails.
std::optional<QUrl> tryParse(const QString& text) {
    if (text.isEmpty()) return QUrl();
    QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid()) return std::nullopt;
    if (url.port() != -1 && url.port() == defaultPortOfScheme(url.scheme())) url.setPort(-1);
    return url;
}

bool startsWithHttpScheme(const QString& t) {
    return t.startsWith(QLatin1String("http://")) || t.startsWith(QLatin1String("https://"));
}

// "example.com:8080" or "localhost:3000/login" would otherwise read as an address of the
// scheme "example.com"; a name followed by a port is a host.
bool looksLikeHostWithPort(const QString& t) {
    static const QRegularExpression pattern(QStringLiteral("^[^:/?#\\s]+:[0-9]{1,5}(?:[/?#].*)?$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(t).hasMatch();
}

// An IPv6 address typed without brackets after "http://" or "https://".
std::optional<QUrl> tryBracketedIpv6(const QString& t) {
    const QStringList pieces = t.split(QStringLiteral("://"));
    if (pieces.size() < 2) return std::nullopt;
    const QStringList parts = pieces[1].split(QLatin1Char('/'));
    QString candidate = pieces[0] + QStringLiteral("://[") + parts[0] + QLatin1Char(']');
    if (parts.size() > 1) candidate += QLatin1Char('/') + parts.mid(1).join(QLatin1Char('/'));
    return tryParse(candidate);
}

}  // namespace

int defaultPortOfScheme(const QString& scheme) {
    if (scheme == QLatin1String("http")) return 80;
    if (scheme == QLatin1String("https")) return 443;
    return -1;
}

SafeUri::SafeUri(QUrl url, bool lastResort) : _url(std::move(url)), _lastResort(lastResort) {}

SafeUri parseUnsafeUri(const QString& text) {
    QString t = text.trimmed();
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1) t = QStringLiteral("https://") + t;
        if (auto url = tryParse(t); url && !url->scheme().isEmpty() && !url->authority().isEmpty())
            return SafeUri(*url);
        if (startsWithHttpScheme(t)) {
            if (auto url = tryBracketedIpv6(t)) return SafeUri(*url);
        }
        QString candidate;
        if (t.startsWith(QLatin1String("://")))
            candidate = QStringLiteral("https") + t;
        else if (t.startsWith(QLatin1Char(':')))
            candidate = QStringLiteral("https://") + t.mid(1);
        else if (!t.contains(QLatin1Char(':')) || looksLikeHostWithPort(t))
            candidate = QStringLiteral("https://") + t;
        else
            candidate = t;
        if (auto url = tryParse(candidate)) return SafeUri(*url);
    }
    return SafeUri(QUrl(QStringLiteral("http://localhost")), true);
}

QString urlWithCleanEnd(const QString& url) {
    QString t = url.trimmed();
    if (t.endsWith(QLatin1Char('/'))) t.chop(1);
    return t;
}

namespace {
QString hostForOrigin(const QUrl& uri) {
    const QString host = uri.host(QUrl::FullyEncoded);
    return host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
}
}  // namespace

QString urlWithouSensitiveData(const QString& url) {
    const SafeUri uri = parseUnsafeUri(url);
    return uri.scheme() + QStringLiteral("://") + hostForOrigin(uri.url());
}

QString getSafeOrigin(const QUrl& uri) {
    QString origin = uri.scheme() + QStringLiteral("://") + hostForOrigin(uri);
    if (uri.port() != -1 && uri.port() != defaultPortOfScheme(uri.scheme()))
        origin += QLatin1Char(':') + QString::number(uri.port());
    return origin;
}

QString getSafeOrigin(const SafeUri& uri) {
    return getSafeOrigin(uri.url());
}

QStringList validUrls(const QStringList& urls) {
    QStringList result;
    for (const QString& url : urls) {
        const SafeUri uri = parseUnsafeUri(url);
        // An unreadable address is kept as typed rather than replaced by the loopback one.
        const QString text = uri.isLastResort() ? url.trimmed() : uri.toString();
        if (text != QLatin1String("https://")) result.append(text);
    }
    return result;
}

QString getNonEmptyName(const QString& name, const std::optional<QString>& url, const QString& defaultName) {
    if (!name.isEmpty()) return name;
    if (!url || url->isEmpty()) return defaultName;
    const SafeUri uri = parseUnsafeUri(*url);
    if (uri.isLastResort()) return defaultName;
    const bool webScheme = uri.scheme() == QLatin1String("http") || uri.scheme() == QLatin1String("https");
    if (webScheme && uri.port() != -1) return uri.host() + QLatin1Char(':') + QString::number(uri.port());
    return uri.host().isEmpty() ? uri.toString() : uri.host();
}

}  // namespace kelvaro
