#pragma once
// The auto-lock timer that both vault orchestrators carry: it locks the vault when the
// delay has passed.

#include "foundation/clock.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

class AutolockedVault {
public:
    explicit AutolockedVault(std::shared_ptr<TimerFactory> timers);
    virtual ~AutolockedVault();

    AutolockedVault(const AutolockedVault&) = delete;
    AutolockedVault& operator=(const AutolockedVault&) = delete;

    // Stores the delay and the function and starts a one-shot timer. A timer already
    // running is cancelled first, so only the latest delay can lock the vault. On expiry:
    // the log line "Autolock delay (<seconds> s) expired. Locking.", the vault's lock, then
    // the function (when one is still stored).
    void setAutolockTimer(int seconds, std::function<void()> onAutolock);
    // Restarts a running timer with the stored delay and function (activity through a
    // browser extension postpones the lock); does nothing when idle or after expiry.
    void resetAutolockDelay();
    // Back to idle: cancels the timer and forgets the delay and the function.
    void cancelAutolockTimer();

    std::optional<int> autolockDelayInSeconds() const;
    bool isAutolockTimerRunning() const;

protected:
    // The vault's own lock.
    virtual QCoro::Task<void> lockForAutolock() = 0;

private:
    struct State;
    static QCoro::Task<void> _expire(std::shared_ptr<State> state, QCoro::Task<void> lock);

    std::shared_ptr<TimerFactory> _timers;
    std::shared_ptr<State> _state;
};

}  // namespace kelvaro
