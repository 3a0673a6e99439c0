/*
 * Runs a one-shot timer that locks the vault and then calls a stored function. The delay and the
 * function stay stored after expiry, until they are replaced or cancelled. They sit in a shared
 * state, because the locking is asynchronous and may still be under way when the vault goes away.
 */
#include "business_logic/services/helpers/autolocked_vault.h"

#include "foundation/async.h"
#include "foundation/error_reporting.h"

#include <chrono>

namespace kelvaro {

struct AutolockedVault::State {
    std::unique_ptr<TimerHandle> autolockTimer;
    std::optional<int> autolockDelayInSeconds;
    std::function<void()> onAutolock;
};

AutolockedVault::AutolockedVault(std::shared_ptr<TimerFactory> timers)
    : _timers(std::move(timers)), _state(std::make_shared<State>()) {}

// Destroying the handle cancels the timer, so it never fires on a destroyed vault.
AutolockedVault::~AutolockedVault() = default;

void AutolockedVault::setAutolockTimer(int seconds, std::function<void()> onAutolock) {
    if (_state->autolockTimer) _state->autolockTimer->cancel();
    _state->autolockDelayInSeconds = seconds;
    _state->onAutolock = std::move(onAutolock);
    // The timer is owned by this object, so the callback never outlives it.
    _state->autolockTimer = _timers->singleShot(std::chrono::seconds(seconds), [this, seconds] {
        addLog(QStringLiteral("Autolock delay (%1 s) expired. Locking.").arg(seconds));
        // The lock task is created here, while the vault surely exists; from then on _expire works
        // with the shared state alone.
        detach(_expire(_state, lockForAutolock()), QStringLiteral("autolock"));
    });
}

// Static, with both arguments taken by value, so it needs no pointer to the vault after
// suspending. If the lock fails, the function is not called.
QCoro::Task<void> AutolockedVault::_expire(std::shared_ptr<State> state, QCoro::Task<void> lock) {
    co_await std::move(lock);
    // Looked up only after the lock has finished, so a cancel made in the meantime suppresses the
    // call.
    if (state->onAutolock) state->onAutolock();
}

void AutolockedVault::resetAutolockDelay() {
    auto& state = *_state;
    if (!state.autolockTimer || !state.autolockTimer->isActive()) return;
    if (!state.autolockDelayInSeconds || !state.onAutolock) return;
    // The function is passed as a copy, since setAutolockTimer assigns to the very field it comes
    // from.
    setAutolockTimer(*state.autolockDelayInSeconds, state.onAutolock);
}

void AutolockedVault::cancelAutolockTimer() {
    if (_state->autolockTimer) _state->autolockTimer->cancel();
    _state->autolockTimer.reset();
    _state->autolockDelayInSeconds.reset();
    _state->onAutolock = nullptr;
}

// Still gives the delay after the timer has expired; isAutolockTimerRunning tells whether a lock
// is pending.
std::optional<int> AutolockedVault::autolockDelayInSeconds() const {
    return _state->autolockDelayInSeconds;
}

bool AutolockedVault::isAutolockTimerRunning() const {
    return _state->autolockTimer && _state->autolockTimer->isActive();
}

}  // namespace kelvaro
