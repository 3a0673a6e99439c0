#pragma once
// The auto-lock of a vault orchestrator: a one-shot timer that, when it expires, writes a
// breadcrumb, locks the vault and then runs the caller's callback. Arming, re-arming on activity
// and cancelling belong to the auto-lock stories; locking never cancels the timer.

#include "foundation/clock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

class ErrorReporter;

class AutolockedVault {
public:
    AutolockedVault(std::shared_ptr<TimerFactory> timers, std::shared_ptr<ErrorReporter> reporter);
    virtual ~AutolockedVault();
    AutolockedVault(const AutolockedVault&) = delete;
    AutolockedVault& operator=(const AutolockedVault&) = delete;

    // Keeps the delay and what to do after the lock, and starts the timer. A pending one is
    // replaced, so that no earlier timer can lock the vault a second time.
    void setAutolockTimer(std::int64_t delayInSeconds, std::function<void()> onAutolock);
    // Starts a pending timer again with the same delay and onAutolock; nothing otherwise.
    void resetAutolockDelay();
    // Stops the timer and forgets the delay and onAutolock.
    void cancelAutolockTimer();

    bool isAutolockTimerPending() const;
    std::optional<std::int64_t> autolockDelayInSeconds() const { return _autolockDelayInSeconds; }

protected:
    // What the expiry locks.
    virtual void _autolockVault() = 0;

private:
    void _start();
    void _expired();

    std::shared_ptr<TimerFactory> _timers;
    std::shared_ptr<ErrorReporter> _reporter;
    std::unique_ptr<TimerHandle> _autolockTimer;
    // The handle that fired last, kept until the next expiry or the end of the vault.
    std::unique_ptr<TimerHandle> _firedTimer;
    std::optional<std::int64_t> _autolockDelayInSeconds;
    std::function<void()> _onAutolock;
};

}  // namespace kelvaro
