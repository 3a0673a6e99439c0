#pragma once
// Whether the device is online. Fed by a stream of the connections in use (the network
// information of the platform in the program, a fake in tests); tells the stories when the
// network comes back so pending offline changes can be sent.

#include "foundation/clock.h"
#include "foundation/observable.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <exception>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkInformation;

namespace kelvaro {

class ErrorReporter;

enum class ConnectivityResult { bluetooth, wifi, ethernet, mobile, none, vpn, other };

const char* toName(ConnectivityResult result);
// "[ConnectivityResult.wifi, ConnectivityResult.vpn]", as the local log shows a change.
QString toString(const std::vector<ConnectivityResult>& results);

// Where connectivity changes come from. Each event lists the connections in use.
class ConnectivitySource {
public:
    using Listener = std::function<void(const std::vector<ConnectivityResult>&)>;
    virtual ~ConnectivitySource() = default;
    // Starts delivering events to the listener; called once per source.
    virtual void start(Listener listener) = 0;
};

// The platform's network information. A reachable network whose medium the backend cannot
// tell counts as wired. Where the platform cannot tell (no network-information service, or a
// reachability it does not know), the servers' requests tell instead (RequestConnectivitySource),
// until the platform knows again; that is logged to the device's reporter (required).
class QtConnectivitySource final : public ConnectivitySource {
public:
    struct Options {
        std::shared_ptr<ErrorReporter> reporter;  // required
        std::shared_ptr<TimerFactory> timers;     // required: the probes of the requests' judgement
        // The platform's service, loaded on first use; null where there is none.
        std::function<QNetworkInformation*()> networkInformation = loadNetworkInformation;
        // How the requests' judgement reaches a server that did not answer (none: its default).
        std::function<QCoro::Task<bool>(QUrl origin)> probe;
    };

    // std::invalid_argument without a reporter or timers.
    explicit QtConnectivitySource(Options options);
    ~QtConnectivitySource() override;
    void start(Listener listener) override;

    static QNetworkInformation* loadNetworkInformation();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

class KelvaroConnectivity final : public Observable<bool> {
public:
    using OnConnectivityRestored = std::function<QCoro::Task<void>()>;
    // True when the server at the origin answered, whatever the status.
    using Probe = std::function<QCoro::Task<bool>(QUrl origin)>;

    // A request that got no answer after keeping the device waiting this long tells that its
    // server lets requests hang (a refused or broken connection fails at once, and costs
    // nothing to try again).
    static constexpr std::chrono::seconds kSilentAfter{10};

    // Online until the source says otherwise. Each change is logged to the device's reporter
    // (required: std::invalid_argument without one). Without timers, no server is ever taken
    // as silent. probe: how a silent server is tried again (none: a HEAD of its root).
    KelvaroConnectivity(std::shared_ptr<ConnectivitySource> source, std::shared_ptr<ErrorReporter> reporter,
                        OnConnectivityRestored onConnectivityRestored = {},
                        std::shared_ptr<TimerFactory> timers = nullptr, Probe probe = {});
    ~KelvaroConnectivity() override;

    // Listens to another source from now on; its first event is a first event again.
    void setSource(std::shared_ptr<ConnectivitySource> source);
    // Runs the work, without waiting, each time the network comes back, until the subscription
    // ends. Each composed program adds its own (a test may run several side by side). A silent
    // server that answers again, while the device stayed online, counts as the network's return.
    Subscription whenRestored(OnConnectivityRestored work);

    // Ethernet, mobile, wifi or vpn; anything else, or nothing, is offline.
    static bool isOnline(const std::vector<ConnectivityResult>& results);

    // --- the servers ---
    // Whether a request to the server at that address may be answered now, as far as the device
    // knows: not while it is offline, nor while that server is silent (a request to it ran out
    // of time), until a request to it is answered again, a light request tried now and then finds
    // it back, or the network changes.
    bool reaches(const QUrl& address) const;
    // Whether the device, online, takes that server as silent.
    bool knownSilent(const QUrl& address) const;
    // HttpTransportException, at once and without a request, unless reaches(address).
    void ensureReaches(const QUrl& address, const QString& method = QStringLiteral("POST")) const;
    // What a request to a server known not to answer ends with without being sent: the
    // HttpTransportException it would have ended with after its whole time limit.
    [[noreturn]] static void throwNotSent(const QUrl& address, bool deviceOffline,
                                          const QString& method = QStringLiteral("POST"));

    // Watches one request to a server, from its start: told that the request failed without an
    // answer after keeping the device waiting kSilentAfter or longer, it takes the server as
    // silent. Outliving the connectivity does no harm.
    class RequestWatch {
    public:
        RequestWatch(RequestWatch&&) noexcept;
        RequestWatch& operator=(RequestWatch&&) noexcept;
        ~RequestWatch();
        // The request's failure: an HttpTransportException (no HTTP answer) after the wait makes
        // its server silent; any other failure tells nothing.
        void failed(const std::exception_ptr& failure);

    private:
        friend class KelvaroConnectivity;
        struct Waiting;
        explicit RequestWatch(std::shared_ptr<Waiting> waiting);
        std::shared_ptr<Waiting> _waiting;
    };
    RequestWatch watch(const QUrl& address);

    struct Servers;

private:
    void _onEvent(const std::vector<ConnectivityResult>& results);
    std::uint64_t _addRestoredWork(OnConnectivityRestored work);

    std::shared_ptr<ConnectivitySource> _source;
    std::shared_ptr<ErrorReporter> _reporter;
    // Events of a replaced source are dropped.
    std::shared_ptr<int> _listenerToken;
    std::shared_ptr<detail::ListenerList> _restoredWork = std::make_shared<detail::ListenerList>();
    std::optional<std::vector<ConnectivityResult>> _lastEvent;
    std::optional<bool> _previousValue;
    // The servers known to be silent while the device is online, and their probes.
    std::shared_ptr<Servers> _servers;
};

}  // namespace kelvaro
