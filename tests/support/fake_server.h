#pragma once
// What the fake servers share: one request in, one answer out, and the routing of addresses to
// servers by base URL. Servers and routers belong to no transport: several transports (one per
// simulated device) and the development server's HTTP host can serve the same instances.

#include <boost/json/fwd.hpp>

#include <QMap>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro::testing {

// One request as a fake server sees it.
struct FakeRequest {
    QString method;    // "GET", "POST", "HEAD"
    QUrl url;          // the whole address
    QString endpoint;  // the path below the server's base URL, without a leading "/"
    QUrlQuery query;
    QString body;

    // The body as a JSON object; JsonFormatError otherwise.
    boost::json::object jsonBody() const;
};

struct FakeResponse {
    int status = 200;
    QString body;
    QMap<QString, QString> headers;
    // The server acted on the request, but its answer never reaches the client: the HTTP host
    // closes the connection, the fake transport answers as a lost answer.
    bool dropAnswer = false;

    static FakeResponse json(int status, const boost::json::value& body);
    static FakeResponse empty(int status = 200);
};

// A fake server: one request in, one answer out. It may throw to show a bug of its own: the
// failure then reaches the caller of the transport.
class FakeServer {
public:
    virtual ~FakeServer() = default;
    virtual FakeResponse handle(const FakeRequest& request) = 0;
};

// A server that answers from a function of the test.
class ScriptedServer final : public FakeServer {
public:
    using Handler = std::function<FakeResponse(const FakeRequest&)>;
    explicit ScriptedServer(Handler handler) : _handler(std::move(handler)) {}
    void setHandler(Handler handler) { _handler = std::move(handler); }
    FakeResponse handle(const FakeRequest& request) override { return _handler(request); }

private:
    Handler _handler;
};

// Whether an address lies under a base URL: the same scheme, host and port, and a path that
// starts with the base's path at a segment boundary. Gives the path below the base (without
// a leading "/"), or none.
std::optional<QString> pathBelow(const QUrl& baseUrl, const QUrl& url);

// Fake servers by base URL. The longest matching base wins.
class FakeServerRouter {
public:
    void registerServer(const QUrl& baseUrl, std::shared_ptr<FakeServer> server);
    void unregisterServer(const QUrl& baseUrl);

    struct Route {
        std::shared_ptr<FakeServer> server;
        FakeRequest request;
    };
    // None when no registered base holds the address.
    std::optional<Route> resolve(const QString& method, const QUrl& url, const QString& body) const;

private:
    struct Entry {
        QUrl base;
        std::shared_ptr<FakeServer> server;
    };
    std::vector<Entry> _entries;
};

}  // namespace kelvaro::testing
