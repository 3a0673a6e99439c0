#include "business_logic/business_state/connectivity/request_connectivity_source.h"

#include "business_logic/platform_and_web_services/transport/native_proxied_http_request.h"
#include "business_logic/platform_and_web_services/transport/request_outcomes.h"
#include "foundation/async.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace kelvaro {

struct RequestConnectivitySource::State : std::enable_shared_from_this<State> {
    Options options;
    Listener listener;
    Subscription outcomes;
    bool online = true;
    // The server that did not answer: the probes go there.
    QUrl unanswered;
    std::chrono::milliseconds nextDelay = kFirstProbeDelay;
    std::unique_ptr<TimerHandle> probeTimer;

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
        unanswered = outcome.origin;
        nextDelay = kFirstProbeDelay;
        armProbe();
        send(ConnectivityResult::none);
    }

    void setOnline() {
        if (online) return;
        online = true;
        probeTimer.reset();
        // The platform gives no medium: an answering network counts as wired, as a network
        // information backend that cannot tell the medium does.
        send(ConnectivityResult::ethernet);
    }

    void armProbe() {
        std::weak_ptr<State> weak = weak_from_this();
        probeTimer = options.timers->singleShot(nextDelay, [weak] {
            if (!weak.expired()) detach(runProbe(weak), QStringLiteral("connectivityProbe"));
        });
    }

    static QCoro::Task<void> runProbe(std::weak_ptr<State> weak) {
        QUrl origin;
        Probe probe;
        if (const auto state = weak.lock(); state && !state->online) {
            origin = state->unanswered;
            probe = state->options.probe;
        }
        if (!probe) co_return;
        bool answered = false;
        try {
            answered = co_await probe(origin);
        } catch (...) {
            answered = false;  // a probe that fails is no answer
        }
        const auto state = weak.lock();
        if (!state || state->online) co_return;
        if (answered) {
            state->setOnline();
            co_return;
        }
        state->nextDelay =
            std::min<std::chrono::milliseconds>(state->nextDelay * 2, std::chrono::milliseconds(kLongestProbeDelay));
        state->armProbe();
    }
};

RequestConnectivitySource::RequestConnectivitySource(Options options) : _state(std::make_shared<State>()) {
    if (!options.timers) throw std::invalid_argument("RequestConnectivitySource: no timers");
    _state->options = std::move(options);
}

RequestConnectivitySource::~RequestConnectivitySource() {
    _state->outcomes.cancel();
    _state->probeTimer.reset();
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
