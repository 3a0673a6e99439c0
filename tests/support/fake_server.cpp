/*
 * Matches addresses to fake servers by base URL and builds the requests and answers they exchange.
 * pathBelow() decides whether an address lies under a base and what remains of its path; resolve()
 * tries it on the router's entries and hands back the winning server with a FakeRequest ready for
 * its handle(). Registration and removal compare bases with the same origin and path helpers, so a
 * base is recognised with or without a trailing "/".
 */
#include "support/fake_server.h"

#include "foundation/json_io.h"

namespace kelvaro::testing {

boost::json::object FakeRequest::jsonBody() const {
    const QByteArray utf8 = body.toUtf8();
    return json::asObject(json::parse(std::string_view(utf8.constData(), std::size_t(utf8.size()))));
}

FakeResponse FakeResponse::json(int status, const boost::json::value& body) {
    FakeResponse r;
    r.status = status;
    r.body = json::writeQString(body);
    r.headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    return r;
}

FakeResponse FakeResponse::empty(int status) {
    FakeResponse r;
    r.status = status;
    return r;
}

namespace {

int effectivePort(const QUrl& url) {
    return url.port(url.scheme() == QLatin1String("https") ? 443 : url.scheme() == QLatin1String("http") ? 80 : -1);
}

QString trimmedPath(const QUrl& url) {
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path;
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && effectivePort(a) == effectivePort(b);
}

}  // namespace

std::optional<QString> pathBelow(const QUrl& baseUrl, const QUrl& url) {
    if (!sameOrigin(baseUrl, url)) return std::nullopt;
    const QString base = trimmedPath(baseUrl);
    const QString path = url.path();
    // The added "/" holds the match to whole segments: base "/pro" takes "/pro/users" (giving
    // "users") and "/pro" itself (giving ""), but not "/production".
    if (path != base && !path.startsWith(base + QLatin1Char('/'))) return std::nullopt;
    QString below = path.mid(base.size());
    while (below.startsWith(QLatin1Char('/'))) below.remove(0, 1);
    return below;
}

void FakeServerRouter::registerServer(const QUrl& baseUrl, std::shared_ptr<FakeServer> server) {
    // Registering a base again replaces its server, so two entries of equal length can never both
    // match an address.
    unregisterServer(baseUrl);
    _entries.push_back({baseUrl, std::move(server)});
}

void FakeServerRouter::unregisterServer(const QUrl& baseUrl) {
    std::erase_if(_entries, [&](const Entry& e) {
        return sameOrigin(e.base, baseUrl) && trimmedPath(e.base) == trimmedPath(baseUrl);
    });
}

std::optional<FakeServerRouter::Route> FakeServerRouter::resolve(const QString& method, const QUrl& url,
                                                                 const QString& body) const {
    const Entry* best = nullptr;
    // Below zero, so that a root base, whose trimmed path has length 0, can still win when nothing
    // longer matches.
    qsizetype bestLength = -1;
    QString endpoint;
    for (const auto& entry : _entries) {
        const auto below = pathBelow(entry.base, url);
        const qsizetype length = trimmedPath(entry.base).size();
        if (below && length > bestLength) {
            best = &entry;
            bestLength = length;
            endpoint = *below;
        }
    }
    if (!best) return std::nullopt;
    FakeRequest request;
    request.method = method;
    request.url = url;
    request.endpoint = endpoint;
    request.query = QUrlQuery(url);
    request.body = body;
    return Route{best->server, std::move(request)};
}

}  // namespace kelvaro::testing
