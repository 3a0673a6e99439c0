#pragma once
// The program's HTTP without a network. FakeTransport answers the companion's
// "makeProxiedNativeRequest" the way the desktop companion does, from in-memory fake servers
// registered by base URL, always on a later turn of the event loop. Tests inject faults on the
// requests a target names (an endpoint, a server's base URL, a device): delays (on a timer
// factory they drive), forced statuses, HTML error pages, dropped connections (the server
// never sees the request), lost answers (it does) and hung servers (the request runs out of
// its time).
//
// The servers live in a router that several transports may share: each simulated device can
// have a transport of its own onto the same fake servers, with its own faults and exchanges.
// One transport may also serve several devices, each through its own tagged end.

#include "foundation/clock.h"
#include "kelvaro_core_platform_interface/message_channel.h"
#include "support/fake_server.h"
#include "support/fake_server_http_host.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {
class KelvaroCorePlatform;
}

namespace kelvaro::testing {

// The requests a fault or a query concerns: all three parts must match; an empty part matches
// anything. A text converts to an endpoint target, so forceStatus("revoke-device", 500) hits
// that endpoint on every server.
struct RequestTarget {
    QString endpoint;  // the path ends with "/" + endpoint (below the base URL when one is given)
    QUrl baseUrl;      // only addresses under this base: one server
    QString device;    // only requests sent through this device's end

    RequestTarget() = default;
    RequestTarget(QString endpoint) : endpoint(std::move(endpoint)) {}
    RequestTarget(const char* endpoint) : endpoint(QString::fromUtf8(endpoint)) {}
    static RequestTarget under(QUrl baseUrl, QString endpoint = {});
    static RequestTarget ofDevice(QString device, QString endpoint = {});

    bool matches(const QUrl& url, const QString& requestDevice) const;
};

class FakeTransport {
public:
    // Injected delays run on the given timers (Qt's when null); the answer always comes at
    // least one event-loop turn later, on Qt's loop. The first form has servers of its own;
    // the second serves those of the given router, which other transports may share.
    explicit FakeTransport(std::shared_ptr<TimerFactory> delayTimers = nullptr);
    FakeTransport(std::shared_ptr<FakeServerRouter> servers, std::shared_ptr<TimerFactory> delayTimers);
    ~FakeTransport();
    FakeTransport(const FakeTransport&) = delete;
    FakeTransport& operator=(const FakeTransport&) = delete;

    const std::shared_ptr<FakeServerRouter>& servers() const;
    void registerServer(const QUrl& baseUrl, std::shared_ptr<FakeServer> server);
    void unregisterServer(const QUrl& baseUrl);

    // Faults apply to the next `times` requests that the target matches. A request takes the
    // delays of every matching fault and the first matching one of the other kinds.
    void delay(const RequestTarget& target, std::chrono::milliseconds delay, int times = 1);
    // The server does not see the request; the body is sent as given (none by default).
    void forceStatus(const RequestTarget& target, int status, QString body = {}, int times = 1);
    // An HTML error page instead of the server's answer.
    void answerHtml(const RequestTarget& target, int status = 200, int times = 1);
    // No HTTP answer, and the server never sees the request; the first `skip` matching requests
    // go through.
    void dropConnection(const RequestTarget& target, int times = 1, int skip = 0);
    // The server's name does not resolve: no answer, and the server never sees the request.
    void failHostLookup(const RequestTarget& target, int times = 1);
    // The server handles the request, but its answer never arrives.
    void loseAnswer(const RequestTarget& target, int times = 1);
    // The server accepts the connection and never answers (a paused or hung server): the
    // request waits for its whole time limit (its "timeoutSeconds", on the delay timers) and
    // ends without an answer, as the companion's do; the server never sees it.
    void hang(const RequestTarget& target, int times = 1);
    void clearFaults();

    struct Exchange {
        FakeRequest request;
        std::optional<FakeResponse> response;  // none: no HTTP answer reached the program
        bool reachedServer = false;
        QString device;  // the end it came through
    };
    // The requests in the order they arrived, with their answers once given.
    std::vector<Exchange> exchanges() const;
    std::vector<Exchange> exchangesTo(const RequestTarget& target) const;
    void clearExchanges();
    // Requests still waiting for their answer.
    int pendingCount() const;

    // The companion's answer map of one "makeProxiedNativeRequest", sent by the given device.
    QCoro::Task<ChannelValue> makeProxiedNativeRequest(ChannelValue arguments, QString device = {});
    // A native handler for the channel "kelvaro_core_windows" that answers that method only
    // (others fail as a missing implementation), for tests that compose handlers; its requests
    // are the given device's.
    MethodCallHandler channelHandler(QString device = {});

    // Makes this transport carry the program's HTTP: a fresh messenger whose native side is
    // channelHandler(device), and the companion on that messenger as the process-wide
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
    [[nodiscard]] std::unique_ptr<Installation> install(QString device = {});

    struct State;

private:
    std::shared_ptr<State> _state;
};

}  // namespace kelvaro::testing
