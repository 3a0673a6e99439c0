/*
 * Runs a chain of one-shot timers: each fires a coroutine that awaits one request, and an
 * unanswered request arms the next timer. Requests therefore never overlap within one object.
 * Timers and coroutines hold the state weakly, so a request still running cannot keep it alive,
 * and the ended flag closes the chain for good.
 */
#include "business_logic/business_state/connectivity/server_probe.h"

#include "foundation/async.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace kelvaro {

struct ServerProbe::State : std::enable_shared_from_this<State> {
    std::shared_ptr<TimerFactory> timers;
    Probe probe;
    QUrl origin;
    std::function<void()> onAnswered;
    std::chrono::milliseconds nextDelay = kFirstDelay;
    std::unique_ptr<TimerHandle> timer;
    bool ended = false;

    void arm() {
        std::weak_ptr<State> weak = weak_from_this();
        timer = timers->singleShot(nextDelay, [weak] {
            if (!weak.expired()) detach(run(weak), QStringLiteral("connectivityProbe"));
        });
    }

    static QCoro::Task<void> run(std::weak_ptr<State> weak) {
        // Copied out under a short lock, so the wait below uses its own origin and function even
        // if the owner goes meanwhile.
        QUrl origin;
        Probe probe;
        if (const auto state = weak.lock(); state && !state->ended) {
            origin = state->origin;
            probe = state->probe;
        }
        // Also reached with an empty function: no further timer is armed then.
        if (!probe) co_return;
        bool answered = false;
        try {
            answered = co_await probe(origin);
        } catch (...) {
            answered = false;  // a probe that fails is no answer
        }
        // Held while the callback runs: it may end the probe's owner.
        const auto state = weak.lock();
        if (!state || state->ended) co_return;
        if (answered) {
            // Set before the callback, which may destroy the owner.
            state->ended = true;
            const auto onAnswered = state->onAnswered;
            if (onAnswered) onAnswered();
            co_return;
        }
        // Waits run 30, 60, 120, 240, then 480 s, where the cap holds them.
        state->nextDelay =
            std::min<std::chrono::milliseconds>(state->nextDelay * 2, std::chrono::milliseconds(kLongestDelay));
        state->arm();
    }
};

ServerProbe::ServerProbe(std::shared_ptr<TimerFactory> timers, Probe probe, QUrl origin,
                         std::function<void()> onAnswered)
    : _state(std::make_shared<State>()) {
    if (!timers) throw std::invalid_argument("ServerProbe: no timers");
    _state->timers = std::move(timers);
    _state->probe = std::move(probe);
    _state->origin = std::move(origin);
    _state->onAnswered = std::move(onAnswered);
    _state->arm();
}

ServerProbe::~ServerProbe() {
    _state->ended = true;
    _state->timer.reset();
}

const QUrl& ServerProbe::origin() const {
    return _state->origin;
}

}  // namespace kelvaro
