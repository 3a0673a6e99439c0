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

namespace {

bool isAsciiSpace(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool isAsciiDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

bool isAsciiAlnum(char16_t c) {
    c = asciiLower(c);
    return isAsciiDigit(c) || (c >= u'a' && c <= u'z');
}

// Whether the text starts with the scheme and "://", whatever the case of the scheme.
bool startsWithScheme(std::u16string_view text, std::u16string_view scheme) {
    if (text.size() < scheme.size() + 3) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (asciiLower(text[i]) != scheme[i]) return false;
    return text.substr(scheme.size(), 3) == u"://";
}

// Labels of letters, digits and inner hyphens, none of them an encoded international one, the
// last starting with a letter: the full parse lowers such a host and changes nothing else. The
// other forms (numeric addresses, which the parse rewrites, international names, underscores,
// empty labels) take the full parse.
bool isPlainHost(std::u16string_view host) {
    if (host.empty() || host.size() > 253) return false;
    std::size_t labelStart = 0;
    for (std::size_t i = 0; i <= host.size(); ++i) {
        if (i < host.size() && host[i] != u'.') {
            if (!isAsciiAlnum(host[i]) && host[i] != u'-') return false;
            continue;
        }
        const std::u16string_view label = host.substr(labelStart, i - labelStart);
        if (label.empty() || label.size() > 63 || label.front() == u'-' || label.back() == u'-') return false;
        if (label.size() >= 4 && label[2] == u'-' && label[3] == u'-') return false;
        if (i == host.size()) return !isAsciiDigit(label.front());
        labelStart = i + 1;
    }
    return false;
}

}  // namespace

bool appendPlainOriginForSearchMatch(QStringView url, std::string& out) {
    std::u16string_view text(url.utf16(), std::size_t(url.size()));
    while (!text.empty() && isAsciiSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isAsciiSpace(text.back())) text.remove_suffix(1);
    const bool https = startsWithScheme(text, u"https");
    if (!https && !startsWithScheme(text, u"http")) return false;
    const std::u16string_view scheme = https ? u"https" : u"http";
    text.remove_prefix(scheme.size() + 3);

    std::size_t authorityEnd = 0;
    while (authorityEnd < text.size() && text[authorityEnd] != u'/' && text[authorityEnd] != u'?' &&
           text[authorityEnd] != u'#')
        ++authorityEnd;
    // What follows the host only has to read: printable ASCII, which the parse accepts as it is
    // or encodes.
    for (std::size_t i = authorityEnd; i < text.size(); ++i)
        if (text[i] <= u' ' || text[i] >= 0x7F) return false;

    const std::u16string_view authority = text.substr(0, authorityEnd);
    const std::size_t colon = authority.find(u':');
    const std::u16string_view host = authority.substr(0, colon);
    if (!isPlainHost(host)) return false;
    int port = -1;
    std::u16string_view portDigits;
    if (colon != std::u16string_view::npos) {
        portDigits = authority.substr(colon + 1);
        // No sign, no leading zero, within range; anything else takes the full parse.
        if (portDigits.empty() || portDigits.size() > 5 || portDigits.front() == u'0') return false;
        port = 0;
        for (const char16_t c : portDigits) {
            if (!isAsciiDigit(c)) return false;
            port = port * 10 + (c - u'0');
        }
        if (port > 65535) return false;
    }

    // The origin "scheme://host[:port]" without what the search normalisation drops.
    out.append(https ? "https" : "http");
    for (const char16_t c : host)
        if (c != u'.' && c != u'-') out.push_back(char(asciiLower(c)));
    if (port != -1 && port != (https ? 443 : 80))
        for (const char16_t c : portDigits) out.push_back(char(c));
    return true;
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
