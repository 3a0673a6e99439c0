#include "business_logic/stories/autolock/autolocked_vault.h"

#include "foundation/error_reporting.h"

#include <chrono>

namespace kelvaro {

AutolockedVault::AutolockedVault(std::shared_ptr<TimerFactory> timers, std::shared_ptr<ErrorReporter> reporter)
    : _timers(std::move(timers)), _reporter(std::move(reporter)) {}

AutolockedVault::~AutolockedVault() = default;

void AutolockedVault::setAutolockTimer(std::int64_t delayInSeconds, std::function<void()> callback) {
    _delayInSeconds = delayInSeconds;
    _callback = std::move(callback);
    _start();
}

void AutolockedVault::resetAutolockDelay() {
    if (_timer && _timer->isActive() && _delayInSeconds && _callback) _start();
}

void AutolockedVault::cancelAutolockTimer() {
    _timer.reset();
    _delayInSeconds.reset();
    _callback = nullptr;
}

bool AutolockedVault::isAutolockTimerPending() const {
    return _timer && _timer->isActive();
}

void AutolockedVault::_start() {
    // The handle cancels the previous timer when replaced, and the timer dies with this object.
    _timer = _timers->singleShot(std::chrono::seconds(*_delayInSeconds), [this] { _expired(); });
}

void AutolockedVault::_expired() {
    // The lock moves the current vault, and the screen's effect then cancels or re-arms this
    // timer: the handle that is firing must outlive its own callback.
    _firedTimer = std::move(_timer);
    const std::int64_t delay = _delayInSeconds.value_or(0);
    const auto callback = _callback;  // the lock may re-arm or cancel
    _reporter->addLog(QStringLiteral("Autolock delay (") + QString::number(delay) +
                      QStringLiteral(" s) expired. Locking."));
    _autolockVault();
    if (callback) callback();
}

}  // namespace kelvaro
