#include "business_logic/business_state/connectivity/request_connectivity_source.h"

#include "business_logic/platform_and_web_services/transport/native_proxied_http_request.h"
#include "business_logic/platform_and_web_services/transport/request_outcomes.h"

#include <QStringList>

#include <stdexcept>

namespace kelvaro {

struct RequestConnectivitySource::State : std::enable_shared_from_this<State> {
    Options options;
    Listener listener;
    Subscription outcomes;
    bool online = true;
    // Tries the server that did not answer until it does.
    std::unique_ptr<ServerProbe> probe;

    void send(ConnectivityResult result) {
        // A copy: the listener may end this source.
        const auto l = listener;
        if (l) l({result});
    }

    void heard(const RequestOutcome& outcome) {
        if (outcome.answered) {
            setOnline();
            return;
        }
        if (!online) return;
        online = false;
        std::weak_ptr<State> weak = weak_from_this();
        probe = std::make_unique<ServerProbe>(options.timers, options.probe, outcome.origin, [weak] {
            if (const auto state = weak.lock()) state->setOnline();
        });
        send(ConnectivityResult::none);
    }

    void setOnline() {
        if (online) return;
        online = true;
        probe.reset();
        // The platform gives no medium: an answering network counts as wired, as a network
        // information backend that cannot tell the medium does.
        send(ConnectivityResult::ethernet);
    }
};

RequestConnectivitySource::RequestConnectivitySource(Options options) : _state(std::make_shared<State>()) {
    if (!options.timers) throw std::invalid_argument("RequestConnectivitySource: no timers");
    _state->options = std::move(options);
}

RequestConnectivitySource::~RequestConnectivitySource() {
    _state->outcomes.cancel();
    _state->probe.reset();
}

void RequestConnectivitySource::start(Listener listener) {
    _state->listener = std::move(listener);
    std::weak_ptr<State> weak = _state;
    _state->outcomes = RequestOutcomes::instance().listen([weak](const RequestOutcome& outcome) {
        if (const auto state = weak.lock()) state->heard(outcome);
    });
    _state->send(_state->online ? ConnectivityResult::ethernet : ConnectivityResult::none);
}

QCoro::Task<bool> RequestConnectivitySource::headOfOrigin(QUrl origin) {
    QUrl root = origin;
    root.setPath(QStringLiteral("/"));
    auto request = NativeProxiedHttpRequest::requestHeaders(std::move(root), QStringList());
    co_await std::move(request);  // any HTTP answer; none raises
    co_return true;
}

}  // namespace kelvaro
