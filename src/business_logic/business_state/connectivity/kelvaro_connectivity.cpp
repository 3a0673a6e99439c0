#include "business_logic/business_state/connectivity/kelvaro_connectivity.h"

#include "business_logic/business_state/connectivity/request_connectivity_source.h"

#include "foundation/async.h"
#include "foundation/error_reporting.h"

#include <stdexcept>

#include <QNetworkInformation>
#include <QObject>
#include <QStringList>

#include <algorithm>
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
            requests.reset();
            if (listener) listener(*results);
            return;
        }
        judgeFromRequests();
    }

    void judgeFromRequests() {
        if (requests) return;
        options.reporter->addLog(QStringLiteral("connectivity: judged from the requests"));
        RequestConnectivitySource::Options judged;
        judged.timers = options.timers;
        if (options.probe) judged.probe = options.probe;
        requests = std::make_unique<RequestConnectivitySource>(std::move(judged));
        requests->start([this](const std::vector<ConnectivityResult>& results) {
            if (listener) listener(results);
        });
    }
};

QtConnectivitySource::QtConnectivitySource(Options options) : _impl(std::make_unique<Impl>()) {
    if (!options.reporter) throw std::invalid_argument("QtConnectivitySource: no reporter");
    if (!options.timers) throw std::invalid_argument("QtConnectivitySource: no timers");
    _impl->options = std::move(options);
}
QtConnectivitySource::~QtConnectivitySource() = default;

QNetworkInformation* QtConnectivitySource::loadNetworkInformation() {
    if (!QNetworkInformation::instance()) QNetworkInformation::loadDefaultBackend();
    return QNetworkInformation::instance();
}

void QtConnectivitySource::start(Listener listener) {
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
    impl->emitCurrent(*info);
}

// --- KelvaroConnectivity ---

KelvaroConnectivity::KelvaroConnectivity(std::shared_ptr<ConnectivitySource> source,
                                         std::shared_ptr<ErrorReporter> reporter,
                                         OnConnectivityRestored onConnectivityRestored)
    : Observable<bool>(true), _reporter(std::move(reporter)) {
    if (!_reporter) throw std::invalid_argument("KelvaroConnectivity: no reporter");
    // For the object's whole life.
    if (onConnectivityRestored) _addRestoredWork(std::move(onConnectivityRestored));
    setSource(std::move(source));
}

KelvaroConnectivity::~KelvaroConnectivity() = default;

void KelvaroConnectivity::setSource(std::shared_ptr<ConnectivitySource> source) {
    _listenerToken = std::make_shared<int>(0);
    _lastEvent.reset();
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
    return _restoredWork->add([work = std::move(work)] {
        if (work) detach(work(), QStringLiteral("onConnectivityRestored"));
    });
}

bool KelvaroConnectivity::isOnline(const std::vector<ConnectivityResult>& results) {
    return std::any_of(results.begin(), results.end(), [](ConnectivityResult r) {
        return r == ConnectivityResult::ethernet || r == ConnectivityResult::mobile || r == ConnectivityResult::wifi ||
               r == ConnectivityResult::vpn;
    });
}

void KelvaroConnectivity::_onEvent(const std::vector<ConnectivityResult>& results) {
    if (_lastEvent == results) return;
    _lastEvent = results;
    _reporter->addLog(QStringLiteral("connectivityChange ") + toString(results));
    const bool online = isOnline(results);
    setValue(online);
    const bool restored = _previousValue == false && online;
    _previousValue = online;
    if (restored) _restoredWork->notify("onConnectivityRestored");
}

}  // namespace kelvaro
