/*
 * Tells whether the device is online and whether a given server can be reached. A source reports
 * lists of transports, and _onEvent reduces each new list to one online value and runs the
 * restored work when that value goes from false to true. QtConnectivitySource makes its lists from
 * Qt's network information, or from the program's requests while the platform cannot tell. Apart
 * from that, a request that waited long and then failed marks its origin silent, and a probe or an
 * answered request lifts the mark and runs the same restored work.
 */
#include "business_logic/business_state/connectivity/kelvaro_connectivity.h"

#include "business_logic/business_state/connectivity/request_connectivity_source.h"
#include "business_logic/business_state/connectivity/server_probe.h"
#include "business_logic/platform_and_web_services/transport/request_outcomes.h"

#include "foundation/async.h"
#include "foundation/error_reporting.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/redaction.h"

#include <stdexcept>

#include <QNetworkInformation>
#include <QObject>
#include <QStringList>

#include <algorithm>
#include <map>
#include <utility>

namespace kelvaro {

const char* toName(ConnectivityResult result) {
    switch (result) {
        case ConnectivityResult::bluetooth:
            return "bluetooth";
        case ConnectivityResult::wifi:
            return "wifi";
        case ConnectivityResult::ethernet:
            return "ethernet";
        case ConnectivityResult::mobile:
            return "mobile";
        case ConnectivityResult::none:
            return "none";
        case ConnectivityResult::vpn:
            return "vpn";
        case ConnectivityResult::other:
            return "other";
    }
    return "other";
}

// Log text only: wifi and vpn give "[ConnectivityResult.wifi, ConnectivityResult.vpn]", an empty
// list gives "[]".
QString toString(const std::vector<ConnectivityResult>& results) {
    QStringList parts;
    for (auto result : results) parts.append(QStringLiteral("ConnectivityResult.") + QLatin1String(toName(result)));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// --- QtConnectivitySource ---

struct QtConnectivitySource::Impl {
    QObject context;  // ends the connections with the source
    Options options;
    Listener listener;
    // While the platform cannot tell.
    std::unique_ptr<RequestConnectivitySource> requests;

    // Reachability decides first, and the medium only names the transport of a connected device.
    // No value means that the platform cannot tell, which is not the same as none: the caller then
    // judges from requests instead of reporting offline.
    static std::optional<std::vector<ConnectivityResult>> current(const QNetworkInformation& info) {
        using Reachability = QNetworkInformation::Reachability;
        using Medium = QNetworkInformation::TransportMedium;
        switch (info.reachability()) {
            case Reachability::Unknown:
                return std::nullopt;
            case Reachability::Disconnected:
                return std::vector{ConnectivityResult::none};
            case Reachability::Local:
            case Reachability::Site:
            case Reachability::Online:
                // Local and Site go on to the medium like Online, so Wi-Fi without internet access
                // still gives wifi and counts as online.
                break;
        }
        switch (info.transportMedium()) {
            case Medium::WiFi:
                return std::vector{ConnectivityResult::wifi};
            case Medium::Cellular:
                return std::vector{ConnectivityResult::mobile};
            case Medium::Bluetooth:
                return std::vector{ConnectivityResult::bluetooth};
            case Medium::Ethernet:
            case Medium::Unknown:
                // Backends that cannot tell the medium would otherwise keep the program offline.
                return std::vector{ConnectivityResult::ethernet};
        }
        return std::vector{ConnectivityResult::ethernet};
    }

    void emitCurrent(const QNetworkInformation& info) {
        if (const auto results = current(info)) {
            // Once the platform can tell, the request-based source goes, so that the two do not
            // both feed the listener.
            requests.reset();
            if (listener) listener(*results);
            return;
        }
        judgeFromRequests();
    }

    void judgeFromRequests() {
        // Repeated unknown answers keep the source that is already running, with what it has
        // learnt so far.
        if (requests) return;
        options.reporter->addLog(QStringLiteral("connectivity: judged from the requests"));
        RequestConnectivitySource::Options judged;
        judged.timers = options.timers;
        // An empty probe is not copied over, so the options keep the one they start with.
        if (options.probe) judged.probe = options.probe;
        requests = std::make_unique<RequestConnectivitySource>(std::move(judged));
        requests->start([this](const std::vector<ConnectivityResult>& results) {
            if (listener) listener(results);
        });
    }
};

QtConnectivitySource::QtConnectivitySource(Options options) : _impl(std::make_unique<Impl>()) {
    // Both are needed as soon as the platform cannot tell, which may be much later, so a missing
    // one is refused at construction.
    if (!options.reporter) throw std::invalid_argument("QtConnectivitySource: no reporter");
    if (!options.timers) throw std::invalid_argument("QtConnectivitySource: no timers");
    _impl->options = std::move(options);
}
QtConnectivitySource::~QtConnectivitySource() = default;

// Loads a backend only when the process has none yet. The result is null when none could be
// loaded, and start() then judges from requests.
QNetworkInformation* QtConnectivitySource::loadNetworkInformation() {
    if (!QNetworkInformation::instance()) QNetworkInformation::loadDefaultBackend();
    return QNetworkInformation::instance();
}

void QtConnectivitySource::start(Listener listener) {
    // Stored before anything else, because the first report can reach the listener before start()
    // returns.
    _impl->listener = std::move(listener);
    auto* info = _impl->options.networkInformation ? _impl->options.networkInformation() : nullptr;
    if (!info) {
        _impl->options.reporter->addLog(QStringLiteral("connectivity: no network information backend"));
        _impl->judgeFromRequests();
        return;
    }
    Impl* impl = _impl.get();
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, &impl->context,
                     [impl, info] { impl->emitCurrent(*info); });
    QObject::connect(info, &QNetworkInformation::transportMediumChanged, &impl->context,
                     [impl, info] { impl->emitCurrent(*info); });
    // The signals tell only of changes, so the state at the start has to be reported here.
    impl->emitCurrent(*info);
}

// --- the servers known to be silent ---

struct KelvaroConnectivity::Servers : std::enable_shared_from_this<Servers> {
    std::shared_ptr<TimerFactory> timers;
    Probe probe;
    std::shared_ptr<ErrorReporter> reporter;
    // Weak, because the owner of the list also owns this object; answered() skips the notice when
    // the list is gone.
    std::weak_ptr<detail::ListenerList> restoredWork;
    bool online = true;
    // By origin ("https://pro.company.test:443"), each with the probe that finds it back.
    std::map<QString, std::unique_ptr<ServerProbe>> silent;
    Subscription outcomes;

    // Marks, lookups and answered requests all build their key here, so addresses on one server
    // that differ only in path share one entry.
    static QString keyOf(const QUrl& address) { return RequestOutcomes::originOf(address).toString(); }

    bool isSilent(const QUrl& address) const { return silent.count(keyOf(address)) > 0; }

    void markSilent(const QUrl& address) {
        // Offline, every server is out of reach; the network's return tries them all again.
        if (!online || !timers) return;
        const QUrl origin = RequestOutcomes::originOf(address);
        const QString key = origin.toString();
        // A further failure of a server already marked leaves its running probe alone.
        if (silent.count(key)) return;
        reporter->addLog(QStringLiteral("connectivity: a server does not answer"));
        // The map owns the probe and the probe owns this callback, so a shared pointer here would
        // be a cycle that keeps the servers alive.
        std::weak_ptr<Servers> weak = weak_from_this();
        silent.emplace(key, std::make_unique<ServerProbe>(timers, probe, origin, [weak, key] {
                           if (const auto servers = weak.lock()) servers->answered(key);
                       }));
    }

    // Reached from the probe and from each answered request in the process, so a key that is not
    // marked is the usual case and changes nothing.
    void answered(const QString& key) {
        const auto found = silent.find(key);
        if (found == silent.end()) return;
        // Ended after the probe's callback, whose owner this is.
        std::unique_ptr<ServerProbe> ended = std::move(found->second);
        // Erased before the work is notified, so work that asks reaches() no longer finds this
        // server silent.
        silent.erase(found);
        reporter->addLog(QStringLiteral("connectivity: a silent server answers again"));
        // What waited for it goes now, as when the network comes back.
        if (const auto work = restoredWork.lock(); work && online) work->notify("onConnectivityRestored");
    }
};

struct KelvaroConnectivity::RequestWatch::Waiting {
    std::weak_ptr<Servers> servers;
    QUrl address;
    // The timer's callback holds its own share of the flag, so it can set it without referring to
    // this object.
    std::shared_ptr<bool> waitedLong = std::make_shared<bool>(false);
    std::unique_ptr<TimerHandle> timer;
};

KelvaroConnectivity::RequestWatch::RequestWatch(std::shared_ptr<Waiting> waiting) : _waiting(std::move(waiting)) {}
KelvaroConnectivity::RequestWatch::RequestWatch(RequestWatch&&) noexcept = default;
KelvaroConnectivity::RequestWatch& KelvaroConnectivity::RequestWatch::operator=(RequestWatch&&) noexcept = default;
KelvaroConnectivity::RequestWatch::~RequestWatch() = default;

// Marks the server only when the request outlasted kSilentAfter and ended in a transport failure.
// A connection refused at once does not count, nor does another kind of exception after a long
// wait. The failure is rethrown only to learn its type; nothing leaves this method. A watch that
// was moved from has no _waiting and does nothing.
void KelvaroConnectivity::RequestWatch::failed(const std::exception_ptr& failure) {
    if (!_waiting || !failure || !*_waiting->waitedLong) return;
    try {
        std::rethrow_exception(failure);
    } catch (const HttpTransportException&) {
        if (const auto servers = _waiting->servers.lock()) servers->markSilent(_waiting->address);
    } catch (...) {
    }
}

// --- KelvaroConnectivity ---

KelvaroConnectivity::KelvaroConnectivity(std::shared_ptr<ConnectivitySource> source,
                                         std::shared_ptr<ErrorReporter> reporter,
                                         OnConnectivityRestored onConnectivityRestored,
                                         std::shared_ptr<TimerFactory> timers, Probe probe)
    : Observable<bool>(true), _reporter(std::move(reporter)), _servers(std::make_shared<Servers>()) {
    if (!_reporter) throw std::invalid_argument("KelvaroConnectivity: no reporter");
    _servers->timers = std::move(timers);
    _servers->probe = probe ? std::move(probe) : Probe(RequestConnectivitySource::headOfOrigin);
    _servers->reporter = _reporter;
    _servers->restoredWork = _restoredWork;
    // Any answer, to any device of the process, tells that its server answers again.
    std::weak_ptr<Servers> weak = _servers;
    // The listener holds the servers weakly, since they own this subscription.
    _servers->outcomes = RequestOutcomes::instance().listen([weak](const RequestOutcome& outcome) {
        if (!outcome.answered) return;
        if (const auto servers = weak.lock()) servers->answered(Servers::keyOf(outcome.origin));
    });
    // For the object's whole life.
    if (onConnectivityRestored) _addRestoredWork(std::move(onConnectivityRestored));
    // Comes last, because a source may report from within start(), and _onEvent then needs the
    // servers and the restored work in place.
    setSource(std::move(source));
}

KelvaroConnectivity::~KelvaroConnectivity() = default;

void KelvaroConnectivity::setSource(std::shared_ptr<ConnectivitySource> source) {
    // Replacing the token expires the one that the earlier source's callback holds, so a late
    // report from that source is dropped.
    _listenerToken = std::make_shared<int>(0);
    _lastEvent.reset();
    // With both values forgotten, the new source's first report is neither taken for a repeat nor
    // for a return of the network. Without a new source, the online value stays as it was.
    _previousValue.reset();
    _source = std::move(source);
    if (!_source) return;
    std::weak_ptr<int> token = _listenerToken;
    _source->start([this, token](const std::vector<ConnectivityResult>& results) {
        if (token.expired()) return;
        _onEvent(results);
    });
}

Subscription KelvaroConnectivity::whenRestored(OnConnectivityRestored work) {
    return Subscription(_restoredWork, _addRestoredWork(std::move(work)));
}

std::uint64_t KelvaroConnectivity::_addRestoredWork(OnConnectivityRestored work) {
    // Each task is started and not waited for, so a slow one does not hold up the rest. Empty work
    // is accepted and does nothing.
    return _restoredWork->add([work = std::move(work)] {
        if (work) detach(work(), QStringLiteral("onConnectivityRestored"));
    });
}

// One usable transport is enough: bluetooth with wifi is online, while bluetooth alone, other,
// none or an empty list is offline.
bool KelvaroConnectivity::isOnline(const std::vector<ConnectivityResult>& results) {
    return std::any_of(results.begin(), results.end(), [](ConnectivityResult r) {
        return r == ConnectivityResult::ethernet || r == ConnectivityResult::mobile || r == ConnectivityResult::wifi ||
               r == ConnectivityResult::vpn;
    });
}

bool KelvaroConnectivity::reaches(const QUrl& address) const {
    return value() && !knownSilent(address);
}

bool KelvaroConnectivity::knownSilent(const QUrl& address) const {
    return _servers->isSilent(address);
}

// Call it before sending: it throws the same exception type as a failed transport, so callers can
// handle both alike. When the device is offline and the server is silent too, the message names
// the device.
void KelvaroConnectivity::ensureReaches(const QUrl& address, const QString& method) const {
    if (!reaches(address)) throwNotSent(address, !value(), method);
}

void KelvaroConnectivity::throwNotSent(const QUrl& address, bool deviceOffline, const QString& method) {
    throw HttpTransportException(method, redactedUrl(address),
                                 deviceOffline
                                     ? QStringLiteral("Not sent: the device is offline")
                                     : QStringLiteral("Not sent: the server did not answer the last request in time"));
}

// The wait is counted from this call, so make it right before sending, and keep the watch to hand
// it the failure. Without timers the flag stays false, and failed() then marks nothing.
KelvaroConnectivity::RequestWatch KelvaroConnectivity::watch(const QUrl& address) {
    auto waiting = std::make_shared<RequestWatch::Waiting>();
    waiting->servers = _servers;
    waiting->address = address;
    if (_servers->timers)
        waiting->timer = _servers->timers->singleShot(kSilentAfter, [flag = waiting->waitedLong] { *flag = true; });
    return RequestWatch(std::move(waiting));
}

void KelvaroConnectivity::_onEvent(const std::vector<ConnectivityResult>& results) {
    // Only an identical list is dropped. A change from wifi to ethernet is logged and handled, but
    // as both are online it keeps the silent marks and restores nothing.
    if (_lastEvent == results) return;
    _lastEvent = results;
    _reporter->addLog(QStringLiteral("connectivityChange ") + toString(results));
    const bool online = isOnline(results);
    // Another network: every server gets its chance again.
    if (online != _servers->online) _servers->silent.clear();
    // Set before setValue, so that an observer of the value that asks about a server finds the
    // marks and the online state already up to date.
    _servers->online = online;
    setValue(online);
    // An unset previous value is not equal to false, so a first report of wifi restores nothing,
    // while none followed by wifi does.
    const bool restored = _previousValue == false && online;
    _previousValue = online;
    // Runs after all the state is updated, so the restored work already finds the device online.
    if (restored) _restoredWork->notify("onConnectivityRestored");
}

}  // namespace kelvaro
