#include "business_logic/stories/autolock/autolocked_vault.h"

#include "foundation/error_reporting.h"

#include <chrono>

namespace kelvaro {

AutolockedVault::AutolockedVault(std::shared_ptr<TimerFactory> timers, std::shared_ptr<ErrorReporter> reporter)
    : _timers(std::move(timers)), _reporter(std::move(reporter)) {}

AutolockedVault::~AutolockedVault() = default;

void AutolockedVault::setAutolockTimer(std::int64_t delayInSeconds, std::function<void()> onAutolock) {
    _autolockDelayInSeconds = delayInSeconds;
    _onAutolock = std::move(onAutolock);
    _start();
}

void AutolockedVault::resetAutolockDelay() {
    if (_autolockTimer && _autolockTimer->isActive() && _autolockDelayInSeconds && _onAutolock) _start();
}

void AutolockedVault::cancelAutolockTimer() {
    _autolockTimer.reset();
    _autolockDelayInSeconds.reset();
    _onAutolock = nullptr;
}

bool AutolockedVault::isAutolockTimerPending() const {
    return _autolockTimer && _autolockTimer->isActive();
}

void AutolockedVault::_start() {
    // The handle cancels the previous timer when replaced, and the timer dies with this object.
    _autolockTimer = _timers->singleShot(std::chrono::seconds(*_autolockDelayInSeconds), [this] { _expired(); });
}

void AutolockedVault::_expired() {
    // The lock moves the current vault, and the screen's effect then cancels or re-arms this
    // timer: the handle that is firing must outlive its own callback.
    _firedTimer = std::move(_autolockTimer);
    const std::int64_t delay = _autolockDelayInSeconds.value_or(0);
    const auto onAutolock = _onAutolock;  // the lock may re-arm or cancel
    _reporter->addLog(QStringLiteral("Autolock delay (") + QString::number(delay) +
                      QStringLiteral(" s) expired. Locking."));
    _autolockVault();
    if (onAutolock) onAutolock();
}

}  // namespace kelvaro
