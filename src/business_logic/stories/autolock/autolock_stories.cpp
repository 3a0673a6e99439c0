/*
 * Turns stored and server-sent auto-lock settings into a vault's effective delay, and runs the
 * timer that locks the current vault while the window is hidden. A server's answer and a user's
 * choice are both written through the settings persistors first; the three values then go through
 * _initAutolockDelayState and the result is published in autolockDelayStates. AutolockTimerEffect
 * listens to that delay, to the current vault and to the window's visibility, and starts over on
 * each change. installAutolock needs an environment that is already owned by a shared_ptr and has
 * its pro vault services set, or server delays do not arrive here.
 */
#include "business_logic/stories/autolock/autolock_stories.h"

#include "business_logic/business_state/flags/app_visibility.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "business_logic/stories/autolock/autolock_delay.h"
#include "business_logic/stories/autolock/autolocked_vault.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_wiring.h"
#include "business_logic/stories/story_scope.h"
#include "foundation/error_reporting.h"
#include "foundation/report_to.h"
#include "foundation/json_io.h"

#include <stdexcept>

namespace kelvaro {

namespace {

// Returns a copy, so a story keeps working on the vault it began with even when the current one
// changes during an await. With no vault open it throws, which ends the calling body before
// anything is written.
CurrentVault requireCurrentVault(const DeviceEnvironment& environment) {
    const auto current = environment.roots->currentVault.value();
    if (!current) throw std::logic_error("no vault is open");
    return *current;
}

// The auto-lock timer of the vault, whichever its kind.
AutolockedVault* autolockedVault(const DeviceEnvironment& environment, const CurrentVault& vault) {
    // The look-up needs isPro as well as the index. The result is a borrowed pointer that callers
    // test for null and look up again each time instead of keeping it.
    if (vault.isPro) return proVaultOrchestrator(environment, vault.index).get();
    return environment.personalVault(vault.index).get();
}

QCoro::Task<void> applyServerDelays(std::shared_ptr<DeviceEnvironment> environment,
                                    std::optional<std::int64_t> serverDefault, std::optional<std::int64_t> serverMax,
                                    std::int64_t vaultIndex) {
    auto settings = environment->settings;
    // Every unlock brings them; the settings file is written only when they change.
    ServerDefaultLockDelayPersistor defaults(settings);
    // Both server values are stored before the new delay is published, so a write that throws
    // leaves the shown delay as it was.
    co_await defaults.set(vaultIndex, serverDefault);
    ServerMaxLockDelayPersistor maximums(settings);
    co_await maximums.set(vaultIndex, serverMax);
    LockDelayPersistor userDelays(settings);
    // The server's answer carries no user choice, so that part of the rule comes from the
    // settings.
    const auto userDelay = co_await userDelays.getAutolockDelayInSeconds(vaultIndex);
    environment->autolockDelayStates->setVaultDelays(vaultIndex,
                                                     _initAutolockDelayState(serverDefault, serverMax, userDelay));
}

// The vault's effective delay from the three stored values.
QCoro::Task<void> recomputeStoredDelays(std::shared_ptr<DeviceEnvironment> environment, std::int64_t vaultIndex) {
    // Works from storage alone, so a caller that changes one of the three values has to await its
    // write before calling this.
    auto settings = environment->settings;
    LockDelayPersistor userDelays(settings);
    const auto userDelay = co_await userDelays.getAutolockDelayInSeconds(vaultIndex);
    ServerDefaultLockDelayPersistor defaults(settings);
    const auto serverDefault = co_await defaults.get(vaultIndex);
    ServerMaxLockDelayPersistor maximums(settings);
    const auto serverMax = co_await maximums.get(vaultIndex);
    environment->autolockDelayStates->setVaultDelays(vaultIndex,
                                                     _initAutolockDelayState(serverDefault, serverMax, userDelay));
}

QCoro::Task<void> initDelayBody(StoryScope&, std::shared_ptr<DeviceEnvironment> environment) {
    const auto current = environment->roots->currentVault.value();
    // No open vault is a quiet end here, while the other story bodies treat it as an error.
    if (!current) co_return;
    co_await recomputeStoredDelays(environment, current->index);
}

QCoro::Task<void> setDelayBody(StoryScope&, std::shared_ptr<DeviceEnvironment> environment, std::int64_t seconds) {
    const CurrentVault current = requireCurrentVault(*environment);
    LockDelayPersistor userDelays(environment->settings);
    // The choice is handed over uncapped, and the cap comes with the recompute: under a stored
    // server maximum of 1800, a choice of 43200 gives an effective delay of 1800. The write is
    // awaited because the recompute reads it back.
    co_await userDelays.setAutolockDelayInSeconds(current.index, seconds);
    // Through the same rule as every other road, so a server's maximum still binds.
    co_await recomputeStoredDelays(environment, current.index);
}

QCoro::Task<void> initWithSessionBody(StoryScope&, std::shared_ptr<DeviceEnvironment> environment) {
    const CurrentVault current = requireCurrentVault(*environment);
    LockWithSessionPersistor flags(environment->settings);
    const bool value = co_await flags.getShouldAutolockWithSession(current.index);
    environment->autolockDelayStates->shouldAutolockWithSessionState.setValue(value);
}

QCoro::Task<void> setWithSessionBody(StoryScope&, std::shared_ptr<DeviceEnvironment> environment, bool value) {
    const CurrentVault current = requireCurrentVault(*environment);
    LockWithSessionPersistor flags(environment->settings);
    co_await flags.setShouldAutolockWithSession(current.index, value);
    // Set after the write has succeeded, so a failed write leaves the screen with the earlier
    // preference.
    environment->autolockDelayStates->shouldAutolockWithSessionState.setValue(value);
}

}  // namespace

void installAutolock(DeviceEnvironment& environment) {
    // The callback is stored in services that the environment itself holds. A shared_ptr captured
    // here would close a cycle and keep both alive.
    const std::weak_ptr<DeviceEnvironment> weak = environment.weak_from_this();
    if (auto services = environment.proVaultServices) {
        services->applyServerAutolockDelays = [weak](std::optional<std::int64_t> serverDefault,
                                                     std::optional<std::int64_t> serverMax,
                                                     std::int64_t vaultIndex) -> QCoro::Task<void> {
            auto environment = weak.lock();
            // With the environment gone the caller still gets a task it can await, one that does
            // nothing. The inner lambda captures nothing, so its coroutine does not depend on the
            // temporary closure.
            if (!environment) return []() -> QCoro::Task<void> { co_return; }();
            return subStoryApplyServerAutolockDelays(std::move(environment), serverDefault, serverMax, vaultIndex);
        };
    }
}

QCoro::Task<void> subStoryApplyServerAutolockDelays(std::shared_ptr<DeviceEnvironment> environment,
                                                    std::optional<std::int64_t> serverDefault,
                                                    std::optional<std::int64_t> serverMax, std::int64_t vaultIndex) {
    // Taken before the environment is moved into the task, after which this pointer is empty.
    const auto reporter = environment->reporter;
    std::exception_ptr failure;
    try {
        auto apply = applyServerDelays(std::move(environment), serverDefault, serverMax, vaultIndex);
        co_await std::move(apply);
    } catch (...) {
        failure = std::current_exception();
    }
    // The failure ends here: whoever awaits the server's delays sees a normal finish.
    if (failure) reportTo(*reporter, QStringLiteral("subStoryApplyServerAutolockDelays"), failure);
}

QCoro::Task<void> storyInitAutolockDelay(std::shared_ptr<DeviceEnvironment> environment) {
    auto run = runStory({.name = QStringLiteral("storyInitAutolockDelay"), .loader = false, .environment = environment},
                        [environment](StoryScope& scope) { return initDelayBody(scope, environment); });
    co_await std::move(run);
}

QCoro::Task<void> storySetAutolockDelay(std::shared_ptr<DeviceEnvironment> environment,
                                        std::optional<std::int64_t> seconds) {
    auto run = runStory({.name = QStringLiteral("storySetAutolockDelay"), .loader = false, .environment = environment},
                        [environment, seconds](StoryScope& scope) -> QCoro::Task<void> {
                            // No delay chosen: nothing to store.
                            if (!seconds) co_return;
                            co_await setDelayBody(scope, environment, *seconds);
                        });
    co_await std::move(run);
}

QCoro::Task<void> storyInitShouldAutolockWithSession(std::shared_ptr<DeviceEnvironment> environment) {
    auto run = runStory(
        {.name = QStringLiteral("storyInitShouldAutolockWithSession"), .loader = false, .environment = environment},
        [environment](StoryScope& scope) { return initWithSessionBody(scope, environment); });
    co_await std::move(run);
}

QCoro::Task<void> storySetShouldAutolockWithSession(std::shared_ptr<DeviceEnvironment> environment, bool value) {
    auto run = runStory(
        {.name = QStringLiteral("storySetShouldAutolockWithSession"), .loader = false, .environment = environment},
        [environment, value](StoryScope& scope) { return setWithSessionBody(scope, environment, value); });
    co_await std::move(run);
}

AutolockTimerEffect::AutolockTimerEffect(std::shared_ptr<DeviceEnvironment> environment, std::function<void()> onLock,
                                         Observable<bool>& isAppVisibleNotifier)
    : _environment(environment), _onLock(std::move(onLock)), _isAppVisibleNotifier(isAppVisibleNotifier) {
    // The first _run covers the state at construction, so an effect made while the window is
    // already hidden arms at once. The callbacks capture this, and the visibility notifier is kept
    // by reference and has to outlive the effect.
    auto& states = *environment->autolockDelayStates;
    _subscriptions.push_back(environment->roots->currentVault.subscribe([this] { _run(); }));
    _subscriptions.push_back(_isAppVisibleNotifier.subscribe([this] { _run(); }));
    _subscriptions.push_back(states.autolockDelayNotifier.subscribe([this] { _run(); }));
    _run();
}

AutolockTimerEffect::~AutolockTimerEffect() {
    // Unsubscribing comes before cancelling, so no notification can arm a new timer in between.
    // The cancel then keeps onLock from running for a screen that is gone.
    _subscriptions.clear();
    _cancelArmed();
}

// Cancels on the vault that was armed, which need not be the current one: when vault 1 is armed
// and vault 2 becomes current, the timer to stop is on vault 1. It can also run inside a timer's
// own expiry, because locking changes the current vault; AutolockedVault has by then set the
// firing handle aside and copied the callback.
void AutolockTimerEffect::_cancelArmed() {
    if (!_armed) return;
    const CurrentVault armed = *_armed;
    // Cleared before the look-ups, so an early return below does not leave a stale vault marked as
    // armed.
    _armed.reset();
    auto environment = _environment.lock();
    if (!environment) return;
    if (auto* vault = autolockedVault(*environment, armed)) vault->cancelAutolockTimer();
}

void AutolockTimerEffect::_run() {
    // The clean-up of the previous run comes first: one timer at most.
    _cancelArmed();
    auto environment = _environment.lock();
    if (!environment) return;
    const auto current = environment->roots->currentVault.value();
    // A visible window or no open vault leaves the timer cancelled until the next notification.
    if (!current || _isAppVisibleNotifier.value()) return;
    auto* vault = autolockedVault(*environment, *current);
    if (!vault) return;
    // Each run starts the full delay again. If the delay goes from 1800 to 3600 when the window
    // has been hidden for 600 seconds, the lock comes 4200 seconds after hiding. _onLock is passed
    // as a copy because later runs need it too.
    vault->setAutolockTimer(environment->autolockDelayStates->autolockDelayNotifier.value(), _onLock);
    _armed = current;
}

std::unique_ptr<AutolockTimerEffect> useAutolockWithTimer(std::shared_ptr<DeviceEnvironment> environment,
                                                          std::function<void()> onLock) {
    // Fetched before the call because the same argument list moves environment away, and the order
    // in which arguments are evaluated is not fixed.
    auto& isAppVisibleNotifier = *environment->isAppVisibleNotifier;
    return std::make_unique<AutolockTimerEffect>(std::move(environment), std::move(onLock), isAppVisibleNotifier);
}

}  // namespace kelvaro
