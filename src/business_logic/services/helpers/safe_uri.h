#pragma once
// Lenient reading of the web addresses that users type or imports bring, and the address
// forms derived from it.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <string>

namespace kelvaro {

// An address read by parseUnsafeUri. A default port (80 for http, 443 for https) is not
// kept. When nothing could be read, the result is the loopback address "http://localhost"
// marked as the last resort, so callers can tell it from a typed "http://localhost".
class SafeUri {
public:
    SafeUri() = default;
    explicit SafeUri(QUrl url, bool lastResort = false);

    const QUrl& url() const { return _url; }
    bool isLastResort() const { return _lastResort; }

    QString scheme() const { return _url.scheme(); }
    QString host() const { return _url.host(); }
    // The port the address states, or -1.
    int port() const { return _url.port(); }
    QString path() const { return _url.path(QUrl::FullyEncoded); }
    bool hasAuthority() const { return !_url.authority().isEmpty(); }
    QString toString() const { return _url.toString(QUrl::FullyEncoded); }

    bool operator==(const SafeUri& other) const = default;

private:
    QUrl _url;
    bool _lastResort = false;
};

// 80 for http, 443 for https, -1 for other schemes.
int defaultPortOfScheme(const QString& scheme);

// Never fails (see SafeUri for the last resort).
SafeUri parseUnsafeUri(const QString& text);

// A server address ready for an endpoint to be appended: trimmed, one trailing "/" removed.
QString urlWithCleanEnd(const QString& url);
// Scheme, "://" and host only: for addresses that leave the device unencrypted.
QString urlWithouSensitiveData(const QString& url);
// Scheme, "://", host and, when the address states a port other than its scheme's default,
// ":" and the port. An IPv6 host is written in brackets.
QString getSafeOrigin(const SafeUri& uri);
QString getSafeOrigin(const QUrl& uri);
// The origin of the address as a search compares it, prepareForSearchMatch(getSafeOrigin(
// parseUnsafeUri(url))), appended to out for the plain form most stored addresses have
// ("https://host[:port][/...]", ASCII, a host of plain labels), read without a full parse and
// appended as ASCII; false, with nothing appended, for any other form.
bool appendPlainOriginForSearchMatch(QStringView url, std::string& out);
// Each url read and written back, leaving out those that read as the bare "https://"; an
// unreadable one is kept as typed (trimmed).
QStringList validUrls(const QStringList& urls);
// The name when not empty; else a name made from the url (host, with a non-default port);
// else (no url, or an unreadable one) the default name.
QString getNonEmptyName(const QString& name, const std::optional<QString>& url, const QString& defaultName);

}  // namespace kelvaro
