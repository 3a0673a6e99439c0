#pragma once
// Makes the desktop companion carry the program's HTTP while it lives, its time-outs on the
// given timers; and time that runs faster than real time, for the transport and for the devices.

#include "kelvaro_core_desktop/kelvaro_core_desktop.h"
#include "kelvaro_core_platform_interface/kelvaro_core_platform.h"
#include "kelvaro_core_platform_interface/method_channel_kelvaro_core.h"
#include "memory_keychain_backend.h"
#include "support/fake_clock.h"

#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <memory>

namespace kelvaro::testing {

class DesktopTransport {
public:
    explicit DesktopTransport(std::shared_ptr<TimerFactory> timers = sharedQtTimerFactory()) {
        DesktopCompanionOptions options;
        options.messenger = _messenger;
        options.timers = std::move(timers);
        options.keychain = std::make_shared<MemoryKeychainBackend>();
        _native = std::make_shared<KelvaroCoreDesktop>(options);
        _native->attach();
        _previous = KelvaroCorePlatform::instance();
        MethodChannelKelvaroCore::registerWith(_messenger);
    }
    ~DesktopTransport() { KelvaroCorePlatform::setInstance(_previous); }
    DesktopTransport(const DesktopTransport&) = delete;
    DesktopTransport& operator=(const DesktopTransport&) = delete;

private:
    std::shared_ptr<ChannelMessenger> _messenger = std::make_shared<ChannelMessenger>();
    std::shared_ptr<KelvaroCoreDesktop> _native;
    std::shared_ptr<KelvaroCorePlatform> _previous;
};

// Qt's timers with every delay divided by a factor: with a link as many times faster, a test
// keeps the proportions of a slow link and a 30 s time-out in a fraction of the time.
class ScaledTimerFactory final : public TimerFactory {
public:
    explicit ScaledTimerFactory(int factor) : _factor(factor) {}
    std::unique_ptr<TimerHandle> singleShot(std::chrono::milliseconds delay, std::function<void()> callback) override {
        return qtTimerFactory().singleShot(delay / _factor, std::move(callback));
    }
    std::unique_ptr<TimerHandle> periodic(std::chrono::milliseconds period, std::function<void()> callback) override {
        return qtTimerFactory().periodic(period / _factor, std::move(callback));
    }

private:
    int _factor;
};

// Drives the devices' fake time along with real time, as many times faster, while the event loop
// runs: their own timers (how long a request has been waiting, when a silent server is tried
// again) keep their proportions with the transport's time-outs on a ScaledTimerFactory.
class FakeTimeAtScale {
public:
    FakeTimeAtScale(std::shared_ptr<FakeTimerFactory> timers, int factor)
        : _timers(std::move(timers)), _factor(factor) {
        _real.start();
        QObject::connect(&_tick, &QTimer::timeout, [this] { _follow(); });
        _tick.start(5);
    }

private:
    void _follow() {
        // A timer's callback that spins the event loop must not move time from inside.
        if (_moving) return;
        _moving = true;
        const std::chrono::milliseconds now(_real.elapsed() * _factor);
        if (now > _done) _timers->advance(now - _done);
        _done = now;
        _moving = false;
    }

    std::shared_ptr<FakeTimerFactory> _timers;
    int _factor;
    QElapsedTimer _real;
    QTimer _tick;
    std::chrono::milliseconds _done{0};
    bool _moving = false;
};

}  // namespace kelvaro::testing
