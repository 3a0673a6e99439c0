#pragma once
// The auto-lock preferences of a vault (the delay, and locking with the system session), the
// server's delays of a pro vault, and the timer effect of the vault screen. The stories never
// throw: failures are reported under the story's name and leave the values as they were.

#include "business_logic/stories/autolock/autolock_delay.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

class DeviceEnvironment;

// Hands the server's delays of the environment's pro vaults to subStoryApplyServerAutolockDelays.
void installAutolock(DeviceEnvironment& environment);

// Stores the server's delays of the vault (none removes one) and recomputes its effective delay.
QCoro::Task<void> subStoryApplyServerAutolockDelays(std::shared_ptr<DeviceEnvironment> environment,
                                                    std::optional<std::int64_t> serverDefault,
                                                    std::optional<std::int64_t> serverMax, std::int64_t vaultIndex);
// The current vault's effective delay from what is stored (the vault screen opens a personal vault).
QCoro::Task<void> storyInitAutolockDelay(std::shared_ptr<DeviceEnvironment> environment);
// The user's choice for the current vault; none changes nothing.
QCoro::Task<void> storySetAutolockDelay(std::shared_ptr<DeviceEnvironment> environment,
                                        std::optional<std::int64_t> seconds);
QCoro::Task<void> storyInitShouldAutolockWithSession(std::shared_ptr<DeviceEnvironment> environment);
QCoro::Task<void> storySetShouldAutolockWithSession(std::shared_ptr<DeviceEnvironment> environment, bool value);

// The vault screen's timer: while the screen lives, the current vault's auto-lock timer runs
// whenever the window is hidden (with the current vault's delay) and is cancelled when the
// window shows again, the delay changes, the current vault changes or the screen goes away.
// onLock runs after the timer has locked the vault (the screen returns to the vault list).
class AutolockTimerEffect {
public:
    AutolockTimerEffect(std::shared_ptr<DeviceEnvironment> environment, std::function<void()> onLock,
                        Observable<bool>& isAppVisibleNotifier);
    ~AutolockTimerEffect();
    AutolockTimerEffect(const AutolockTimerEffect&) = delete;
    AutolockTimerEffect& operator=(const AutolockTimerEffect&) = delete;

private:
    void _run();
    void _cancelArmed();

    std::weak_ptr<DeviceEnvironment> _environment;
    std::function<void()> _onLock;
    Observable<bool>& _isAppVisibleNotifier;
    std::optional<CurrentVault> _armed;
    std::vector<Subscription> _subscriptions;
};

// The effect over the window's visibility as the program follows it.
std::unique_ptr<AutolockTimerEffect> useAutolockWithTimer(std::shared_ptr<DeviceEnvironment> environment,
                                                          std::function<void()> onLock);

}  // namespace kelvaro
