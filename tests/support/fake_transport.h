#pragma once
// The program's HTTP without a network. FakeTransport answers the companion's
// "makeProxiedNativeRequest" the way the desktop companion does, from in-memory fake servers
// registered by base URL, always on a later turn of the event loop. Tests inject faults per
// endpoint: delays (on a timer factory they drive), forced statuses, HTML error pages, dropped
// connections (the server never sees the request) and lost answers (it does).
// FakeServerHttpHost serves the same fakes over loopback HTTP for the development server.

#include "foundation/clock.h"
#include "kelvaro_core_platform_interface/message_channel.h"

#include <boost/json/fwd.hpp>

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {
class KelvaroCorePlatform;
}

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

// Fake servers by base URL: the same scheme, host and port, and a path that starts with the
// base's path at a segment boundary. The longest matching base wins.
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

class FakeTransport {
public:
    // Injected delays run on the given timers (Qt's when null); the answer always comes at
    // least one event-loop turn later, on Qt's loop.
    explicit FakeTransport(std::shared_ptr<TimerFactory> delayTimers = nullptr);
    ~FakeTransport();
    FakeTransport(const FakeTransport&) = delete;
    FakeTransport& operator=(const FakeTransport&) = delete;

    void registerServer(const QUrl& baseUrl, std::shared_ptr<FakeServer> server);
    void unregisterServer(const QUrl& baseUrl);

    // Faults apply to the next `times` requests whose path ends with "/" + endpoint (an empty
    // endpoint: every request). A request takes the delays of every matching fault and the
    // first matching one of the other kinds.
    void delay(const QString& endpoint, std::chrono::milliseconds delay, int times = 1);
    // The server does not see the request; the body is sent as given (none by default).
    void forceStatus(const QString& endpoint, int status, QString body = {}, int times = 1);
    // An HTML error page instead of the server's answer.
    void answerHtml(const QString& endpoint, int status = 200, int times = 1);
    // No HTTP answer, and the server never sees the request.
    void dropConnection(const QString& endpoint, int times = 1);
    // The server handles the request, but its answer never arrives.
    void loseAnswer(const QString& endpoint, int times = 1);
    void clearFaults();

    struct Exchange {
        FakeRequest request;
        std::optional<FakeResponse> response;  // none: no HTTP answer reached the program
        bool reachedServer = false;
    };
    // The requests in the order they arrived, with their answers once given.
    std::vector<Exchange> exchanges() const;
    std::vector<Exchange> exchangesTo(const QString& endpoint) const;
    void clearExchanges();
    // Requests still waiting for their answer.
    int pendingCount() const;

    // The companion's answer map of one "makeProxiedNativeRequest".
    QCoro::Task<ChannelValue> makeProxiedNativeRequest(ChannelValue arguments);
    // A native handler for the channel "kelvaro_core_windows" that answers that method only
    // (others fail as a missing implementation), for tests that compose handlers.
    MethodCallHandler channelHandler();

    // Makes this transport carry the program's HTTP: a fresh messenger whose native side is
    // channelHandler(), and the companion on that messenger as the process-wide
    // KelvaroCorePlatform, until the returned guard is destroyed.
    class Installation {
    public:
        ~Installation();
        Installation(const Installation&) = delete;
        Installation& operator=(const Installation&) = delete;
        const std::shared_ptr<ChannelMessenger>& messenger() const { return _messenger; }

    private:
        friend class FakeTransport;
        Installation() = default;
        std::shared_ptr<ChannelMessenger> _messenger;
        std::shared_ptr<KelvaroCorePlatform> _previous;
        std::shared_ptr<KelvaroCorePlatform> _companion;
    };
    [[nodiscard]] std::unique_ptr<Installation> install();

    struct State;

private:
    std::shared_ptr<State> _state;
};

// "GET", "POST", "HEAD", "PUT", "DELETE"; "OTHER" for any other method.
QString httpMethodName(QHttpServerRequest::Method method);

// Serves fake servers over HTTP on the loopback interface. Requests reach the servers
// registered with a path prefix ("/" for the root, "/partner" ...), synchronously.
class FakeServerHttpHost final : public QAbstractHttpServer {
public:
    FakeServerHttpHost();
    ~FakeServerHttpHost() override;

    void registerServer(const QString& pathPrefix, std::shared_ptr<FakeServer> server);
    // Listens on 127.0.0.1; 0 picks a free port. Returns the port, or 0 on failure.
    quint16 listenOnLoopback(quint16 port = 0);
    // "http://127.0.0.1:<port>".
    QString origin() const;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    FakeServerRouter _router;
    quint16 _port = 0;
};

}  // namespace kelvaro::testing
