#include "foundation/clock.h"

#include <QTimer>

namespace kelvaro {

std::shared_ptr<const Clock> sharedSystemClock() {
    static const auto clock = std::make_shared<const SystemClock>();
    return clock;
}

const Clock& systemClock() { return *sharedSystemClock(); }

namespace {
class QtTimerHandle final : public TimerHandle {
public:
    QtTimerHandle(std::chrono::milliseconds interval, bool single, std::function<void()> callback) {
        _timer.setSingleShot(single);
        _timer.setInterval(interval);
        QObject::connect(&_timer, &QTimer::timeout, &_timer, [cb = std::move(callback)] { cb(); });
        _timer.start();
    }
    void cancel() override { _timer.stop(); }
    bool isActive() const override { return _timer.isActive(); }

private:
    QTimer _timer;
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
