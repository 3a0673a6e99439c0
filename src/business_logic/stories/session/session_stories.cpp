/*
 * Carries out the user's session actions on the current vault (logging out, forcing a
 * synchronisation, managing devices) and keeps the secure clipboard preference and the screen
 * capture protection. Each action wraps its work in a StoryBody and awaits runStory, which gets
 * the name, the options and, for some, an error callback. Bodies that capture by reference rely on
 * this await, as it keeps the outer coroutine's frame alive. The vault is looked up inside the
 * body, when the work runs. The two classes publish their result in _state only after the store or
 * platform call has succeeded.
 */
#include "business_logic/stories/session/session_stories.h"

#include "business_logic/business_state/element_states/perso_device_state.h"
#include "business_logic/business_state/flags/pro_cache_mode.h"
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/devices/device_states.h"
#include "business_logic/external_models/pro_server/pro_authorized_device.h"
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_wiring.h"
#include "business_logic/stories/setup/vault_removal_stories.h"
#include "business_logic/stories/story_scope.h"
#include "foundation/async.h"
#include "foundation/error_reporting.h"

namespace kelvaro {

namespace {

std::optional<CurrentVault> currentOf(const DeviceEnvironment& environment) {
    // Returned as a copy, so a story keeps working on the vault it started with even if the
    // current vault changes during a wait. Empty when no vault is current.
    return environment.roots->currentVault.value();
}

bool syncing(const DeviceEnvironment& environment) {
    return environment.indicators->synchronizationState().value() == SyncState::syncing;
}

void callIfSet(const std::function<void()>& f) {
    // Calling an empty std::function throws std::bad_function_call, so optional callbacks go
    // through here.
    if (f) f();
}

// A device-list story: the device's name goes to the error callback.
StoryErrorCallback deviceNameError(std::function<void(QString)> onError, QString deviceName) {
    // The failure itself is dropped; the callback learns only which device was concerned. The name
    // is captured by value, independent of the device object.
    return [onError = std::move(onError), deviceName = std::move(deviceName)](StoryFailure) {
        if (onError) onError(deviceName);
    };
}

// The environment comes by reference into a coroutine, so callers must await the task while their
// own pointer lives, as the stories below do.
QCoro::Task<void> reloadProDevices(const std::shared_ptr<DeviceEnvironment>& environment) {
    auto states = environment->deviceStates;
    auto fetch = states->fetchProDevices();
    co_await std::move(fetch);
}

}  // namespace

QCoro::Task<void> storyLogout(std::shared_ptr<DeviceEnvironment> environment, LogoutCallbacks cb) {
    StoryBody body = [&](StoryScope& scope) -> QCoro::Task<void> {
        // A synchronisation under way keeps the vault open.
        if (syncing(*environment)) co_return;
        const auto current = currentOf(*environment);
        if (!current) co_return;
        // Comes after both early returns, so it is not called when a synchronisation runs or no
        // vault is current.
        callIfSet(cb.beforeLocking);
        if (current->isPro) {
            scope.showLoader();
            if (auto vault = proVaultOrchestrator(*environment, current->index)) {
                // A pro vault's lock is awaited with the loader shown, so the story ends once it
                // is locked. The personal branch only starts its lock, and the story can end
                // before it is done.
                auto lock = vault->lock();
                co_await std::move(lock);
            }
        } else if (auto vault = environment->personalVault(current->index)) {
            vault->lock();  // started; it waits for the synchronisation lock by itself
        }
        scope.finish();
    };
    auto run =
        runStory({.name = QStringLiteral("storyLogout"), .loader = false, .environment = environment}, std::move(body));
    co_await std::move(run);
}

QCoro::Task<void> storyForceSync(std::shared_ptr<DeviceEnvironment> environment, ForceSyncCallbacks cb) {
    StoryBody body = [&](StoryScope& scope) -> QCoro::Task<void> {
        const auto current = currentOf(*environment);
        // Ends quietly, without onError, when a synchronisation already runs or no vault is
        // current.
        if (syncing(*environment) || !current) co_return;
        scope.startSync();
        if (current->isPro) {
            if (auto vault = proVaultOrchestrator(*environment, current->index)) {
                auto sync = vault->synchro().launchFullSynchro();
                co_await std::move(sync);
                // Reached only when the full synchronisation did not throw; after a failure the
                // cache mode keeps its value and the device list is not fetched again.
                environment->roots->proCacheMode.value = false;
                auto fetch = reloadProDevices(environment);
                co_await std::move(fetch);
            }
        } else if (auto vault = environment->personalVault(current->index)) {
            auto sync = vault->synchro().launchFullSynchro();
            co_await std::move(sync);
        }
        scope.finish();
    };
    auto run = runStory({.name = QStringLiteral("storyForceSync"),
                         .loader = false,
                         .callBackBeforeReport = true,
                         .environment = environment},
                        std::move(body), cb.onError);
    co_await std::move(run);
}

QCoro::Task<void> storyRevokePersoDevice(std::shared_ptr<DeviceEnvironment> environment,
                                         std::shared_ptr<const PersoDeviceState> device,
                                         RevokePersoDeviceCallbacks cb) {
    StoryBody body = [&](StoryScope& scope) -> QCoro::Task<void> {
        // Called without the callIfSet guard, so the caller must set confirm. A refusal ends the
        // story before the loader is shown, and no other callback runs.
        auto confirm = cb.confirm();
        if (!co_await std::move(confirm)) co_return;
        scope.showLoader();
        // Read after the confirmation, because the current vault can change while the question is
        // open.
        const auto current = currentOf(*environment);
        // A current pro vault gives null here as well, so the throw below covers a wrong kind of
        // vault, no vault and one that is not found. It ends in onError with the device's name.
        auto vault = current && !current->isPro ? environment->personalVault(current->index) : nullptr;
        if (!vault) throw std::logic_error("no personal vault is open");
        auto revoke = vault->devices().revokeDevice(device->index);
        co_await std::move(revoke);
        scope.finish();
        callIfSet(cb.onSuccess);
    };
    auto run = runStory({.name = QStringLiteral("storyRevokePersoDevice"), .loader = false, .environment = environment},
                        std::move(body), deviceNameError(cb.onError, device->name));
    co_await std::move(run);
}

QCoro::Task<void> storyRevokeProDevice(std::shared_ptr<DeviceEnvironment> environment, ProAuthorizedDevice device,
                                       RevokeProDeviceCallbacks cb) {
    StoryBody body = [&](StoryScope& scope) -> QCoro::Task<void> {
        auto confirm = cb.confirm();
        // Nothing is looked up or revoked until the user has agreed; the vault is then read as it
        // stands at that moment.
        if (!co_await std::move(confirm)) co_return;
        scope.showLoader();
        const auto current = currentOf(*environment);
        auto vault = current && current->isPro ? proVaultOrchestrator(*environment, current->index) : nullptr;
        if (!vault) throw std::logic_error("no pro vault is open");
        // Awaited before anything local is deleted: if the revocation throws, this device keeps
        // its vault data.
        auto revoke = vault->revokeDeviceAuthenticated(device.deviceId);
        co_await std::move(revoke);
        // Revoking the device in use removes the vault from this device, so there is no list left
        // to refresh. Revoking another one keeps the vault and fetches the list again. If this
        // device's id is 5, revoking 5 deletes the local data and revoking 8 reloads the devices.
        if (device.deviceId == vault->publicDescription().deviceId) {
            // Runs before the removal, while the vault is still in the list.
            callIfSet(cb.onThisDeviceRevoked);
            auto removal = subStoryDeleteProVaultFromVaultListAndLocalData(environment, current->index);
            co_await std::move(removal);
        } else {
            auto fetch = reloadProDevices(environment);
            co_await std::move(fetch);
        }
        scope.finish();
        // Follows both branches, so after revoking this device the caller gets onThisDeviceRevoked
        // first and then onSuccess.
        callIfSet(cb.onSuccess);
    };
    auto run = runStory({.name = QStringLiteral("storyRevokeProDevice"), .loader = false, .environment = environment},
                        std::move(body), deviceNameError(cb.onError, device.deviceName));
    co_await std::move(run);
}

QCoro::Task<void> storyEditProDeviceName(std::shared_ptr<DeviceEnvironment> environment, ProAuthorizedDevice device,
                                         QString newName, EditProDeviceNameCallbacks cb) {
    StoryBody body = [&](StoryScope& scope) -> QCoro::Task<void> {
        scope.startSync();
        const auto current = currentOf(*environment);
        auto vault = current && current->isPro ? proVaultOrchestrator(*environment, current->index) : nullptr;
        // Thrown inside the body, so it goes through runStory like a failed rename.
        if (!vault) throw std::logic_error("no pro vault is open");
        auto rename = vault->renameDevice(device.deviceId, newName);
        co_await std::move(rename);
        // The synchronisation ends with the rename; the reload comes after it. onSuccess waits for
        // the reload too, so a throw there skips it although the name has already changed.
        scope.finish();
        auto fetch = reloadProDevices(environment);
        co_await std::move(fetch);
        callIfSet(cb.onSuccess);
    };
    auto run = runStory({.name = QStringLiteral("storyEditProDeviceName"), .environment = environment}, std::move(body),
                        withoutFailure(cb.onError));
    co_await std::move(run);
}

// Kept only as a weak reference, so this object does not prolong the environment's life; each
// method locks it when called.
SecureClipboardPreferenceStories::SecureClipboardPreferenceStories(std::shared_ptr<DeviceEnvironment> environment)
    : _environment(environment) {}

QCoro::Task<void> SecureClipboardPreferenceStories::changePref(bool value) {
    const auto environment = _environment.lock();
    if (!environment) throw std::logic_error("device environment gone");
    // The body captures this, so the object must stay alive until the returned task is done.
    StoryBody body = [this, value](StoryScope&) -> QCoro::Task<void> {
        auto environment = _environment.lock();
        if (!environment) throw std::logic_error("device environment gone");
        const auto current = currentOf(*environment);
        if (!current) throw std::logic_error("no current vault");
        // Lives in the body's frame, so it outlasts the write awaited below.
        SecureClipboardPrefPersistor persistor(environment->settings);
        auto store = persistor.toggleSecureClipboard(current->index, value);
        co_await std::move(store);
        // Set after the write, so a failed store leaves the published value as it was.
        _state.setValue(value);
    };
    auto run = runStory({.name = QStringLiteral("SecureClipboardPreferenceStories.changePref"),
                         .loader = false,
                         .environment = environment},
                        std::move(body));
    co_await std::move(run);
}

QCoro::Task<void> SecureClipboardPreferenceStories::useVaultClipboardPreference() {
    const auto environment = _environment.lock();
    // A missing environment or current vault is no error here, unlike in changePref: _state keeps
    // its earlier value.
    if (!environment) co_return;
    StoryBody body = [this](StoryScope&) -> QCoro::Task<void> {
        auto environment = _environment.lock();
        if (!environment) co_return;
        const auto current = currentOf(*environment);
        if (!current) co_return;
        SecureClipboardPrefPersistor persistor(environment->settings);
        auto read = persistor.isSecureClipboardActivated(current->index);
        const bool value = co_await std::move(read);
        _state.setValue(value);
    };
    auto run = runStory({.name = QStringLiteral("SecureClipboardPreferenceStories.useVaultClipboardPreference"),
                         .tag = QStringLiteral("SecureClipboardPreferenceStories.init"),
                         .log = false,
                         .loader = false,
                         .environment = environment},
                        std::move(body));
    co_await std::move(run);
}

ScreenCaptureStories::ScreenCaptureStories(StoryEnvironment device, Platform platform,
                                           std::shared_ptr<TimerFactory> timers)
    : _device(std::move(device)), _platform(std::move(platform)), _timers(std::move(timers)) {}

ScreenCaptureStories::~ScreenCaptureStories() {
    // The timer's callback uses this object, so a pending one is cancelled before the members go.
    if (_reEnable) _reEnable->cancel();
}

QCoro::Task<void> ScreenCaptureStories::setPreventScreenCapture(bool prevent,
                                                                std::optional<std::chrono::seconds> duration,
                                                                std::function<void()> onAllowed,
                                                                std::function<void()> onPrevented) {
    StoryBody body = [&](StoryScope&) -> QCoro::Task<void> {
        // Three cases: prevent protects until further notice, no prevent with a duration lifts the
        // protection for that long, and no prevent without a duration changes nothing.
        if (prevent) {
            // Dropped first, so an earlier allowance cannot protect again and call its own
            // onPrevented later.
            if (_reEnable) _reEnable->cancel();
            _reEnable.reset();
            auto protect = _platform.protect();
            co_await std::move(protect);
            _state.setValue(true);
            call(onPrevented);
            co_return;
        }
        // Protection is not lifted without an end time.
        if (!duration) co_return;
        auto unprotect = _platform.unprotect();
        co_await std::move(unprotect);
        _state.setValue(false);
        // A new allowance replaces the running one. With 30 seconds granted at 0 and again at 20,
        // protection returns at about 50, not at 30.
        if (_reEnable) _reEnable->cancel();
        std::weak_ptr<bool> alive = _alive;
        // The callback outlives this coroutine, so it copies onPrevented instead of referring to
        // it, and tests alive before it touches this.
        _reEnable = _timers->singleShot(*duration, [this, alive, onPrevented] {
            if (alive.expired()) return;
            // A timer callback cannot await, so the task is detached under a name.
            detach(_protectAgain(onPrevented), QStringLiteral("setPreventScreenCapture"));
        });
        call(onAllowed);
    };
    auto run = runStory({.name = QStringLiteral("setPreventScreenCapture"), .loader = false, .environment = _device},
                        std::move(body));
    co_await std::move(run);
}

// The timed counterpart of the prevent branch. It leaves _reEnable alone, since the timer it came
// from has already fired.
QCoro::Task<void> ScreenCaptureStories::_protectAgain(std::function<void()> onPrevented) {
    StoryBody body = [&](StoryScope&) -> QCoro::Task<void> {
        auto protect = _platform.protect();
        co_await std::move(protect);
        _state.setValue(true);
        call(onPrevented);
    };
    auto run = runStory(
        {.name = QStringLiteral("setPreventScreenCapture"), .log = false, .loader = false, .environment = _device},
        std::move(body));
    co_await std::move(run);
}

QCoro::Task<void> ScreenCaptureStories::maybeActivateScreenProtection() {
    StoryBody body = [this](StoryScope&) -> QCoro::Task<void> {
        // Applies the protection again only if _state says it is on, so a running allowance is not
        // cut short. Neither _state nor the timer changes.
        if (!_state.value()) co_return;
        auto protect = _platform.protect();
        co_await std::move(protect);
    };
    auto run =
        runStory({.name = QStringLiteral("maybeActivateScreenProtection"), .loader = false, .environment = _device},
                 std::move(body));
    co_await std::move(run);
}

}  // namespace kelvaro
