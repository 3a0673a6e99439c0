#pragma once
// Makes the desktop companion carry the program's HTTP while it lives, its time-outs on the
// given timers.

#include "kelvaro_core_desktop/kelvaro_core_desktop.h"
#include "kelvaro_core_platform_interface/kelvaro_core_platform.h"
#include "kelvaro_core_platform_interface/method_channel_kelvaro_core.h"
#include "memory_keychain_backend.h"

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

}  // namespace kelvaro::testing
