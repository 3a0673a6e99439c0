#include "foundation/clock.h"

#include <QTimer>

#include <algorithm>
#include <limits>

namespace kelvaro {

std::shared_ptr<const Clock> sharedSystemClock() {
    static const auto clock = std::make_shared<const SystemClock>();
    return clock;
}

const Clock& systemClock() { return *sharedSystemClock(); }

namespace {
// QTimer keeps its interval as an int of milliseconds: a longer delay (over about 24 days)
// would be cut to another value, firing at once or never while isActive() said true. Such
// delays run as a chain of steps that each fit.
constexpr std::chrono::milliseconds kLongestStep{std::numeric_limits<int>::max()};

class QtTimerHandle final : public TimerHandle {
public:
    QtTimerHandle(std::chrono::milliseconds interval, bool single, std::function<void()> callback)
        : _interval(std::max(interval, std::chrono::milliseconds(0))),
          _single(single),
          _callback(std::make_shared<std::function<void()>>(std::move(callback))) {
        if (_interval <= kLongestStep) {
            _timer.setSingleShot(single);
            _timer.setInterval(_interval);
            QObject::connect(&_timer, &QTimer::timeout, &_timer, [this] { _fire(); });
            _timer.start();
            return;
        }
        _timer.setSingleShot(true);
        QObject::connect(&_timer, &QTimer::timeout, &_timer, [this] { _stepEnded(); });
        _chained = true;
        _startPeriod();
    }
    void cancel() override {
        _timer.stop();
        _chainActive = false;
    }
    bool isActive() const override { return _chained ? _chainActive : _timer.isActive(); }

private:
    void _startPeriod() {
        _remaining = _interval;
        _chainActive = true;
        _startStep();
    }
    void _startStep() {
        const auto step = std::min(_remaining, kLongestStep);
        _remaining -= step;
        _timer.start(step);
    }
    void _stepEnded() {
        if (_remaining.count() > 0) {
            _startStep();
            return;
        }
        // Settled before the callback, which may destroy this handle.
        if (_single)
            _chainActive = false;
        else
            _startPeriod();
        _fire();
    }
    // The callback may destroy or replace this handle (a pending estimate restarted, a countdown
    // re-armed): it runs on its own reference, and nothing of the handle is touched after it.
    void _fire() {
        const auto callback = _callback;
        (*callback)();
    }

    QTimer _timer;
    std::chrono::milliseconds _interval;
    std::chrono::milliseconds _remaining{0};
    bool _single;
    bool _chained = false;
    bool _chainActive = false;
    std::shared_ptr<std::function<void()>> _callback;
};
}  // namespace

std::unique_ptr<TimerHandle> QtTimerFactory::singleShot(std::chrono::milliseconds delay,
                                                        std::function<void()> callback) {
    return std::make_unique<QtTimerHandle>(delay, true, std::move(callback));
}

std::unique_ptr<TimerHandle> QtTimerFactory::periodic(std::chrono::milliseconds period,
                                                      std::function<void()> callback) {
    return std::make_unique<QtTimerHandle>(period, false, std::move(callback));
}

std::shared_ptr<TimerFactory> sharedQtTimerFactory() {
    static const auto factory = std::make_shared<QtTimerFactory>();
    return factory;
}

TimerFactory& qtTimerFactory() { return *sharedQtTimerFactory(); }

}  // namespace kelvaro
