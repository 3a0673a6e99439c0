#include "business_logic/stories/session/session_stories.h"

#include "business_logic/business_state/element_states/perso_device_state.h"
#include "business_logic/business_state/flags/pro_cache_mode.h"
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/external_models/pro_server/pro_authorized_device.h"
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_wiring.h"
#include "business_logic/stories/setup/vault_removal_stories.h"
#include "business_logic/business_to_ui_model/devices/device_states.h"
#include "foundation/error_reporting.h"

namespace kelvaro {

namespace {

std::optional<CurrentVault> currentOf(const DeviceEnvironment& environment) {
    return environment.roots->currentVault.value();
}

bool syncing() { return synchronizationState().value() == SyncState::syncing; }

void call(const std::function<void()>& f) {
    if (f) f();
}

QCoro::Task<void> reloadProDevices(std::shared_ptr<DeviceEnvironment> environment) {
    auto states = environment->deviceStates;
    auto fetch = states->fetchProDevices();
    co_await std::move(fetch);
}

SessionStoryServices withDefaults(const std::shared_ptr<DeviceEnvironment>& environment,
                                  SessionStoryServices services) {
    const std::weak_ptr<DeviceEnvironment> weak = environment;
    if (!services.fetchProDevices)
        services.fetchProDevices = [weak]() -> QCoro::Task<void> {
            auto environment = weak.lock();
            if (!environment) co_return;
            auto reload = reloadProDevices(environment);
            co_await std::move(reload);
        };
    if (!services.deleteProVaultFromVaultListAndLocalData)
        services.deleteProVaultFromVaultListAndLocalData = [weak](std::int64_t index) -> QCoro::Task<void> {
            auto environment = weak.lock();
            if (!environment) throw std::logic_error("the device environment is gone");
            auto removal = subStoryDeleteProVaultFromVaultListAndLocalData(environment, index);
            co_await std::move(removal);
        };
    return services;
}

}  // namespace

QCoro::Task<void> storyLogout(std::shared_ptr<DeviceEnvironment> environment, LogoutCallbacks cb) {
    addLog(QStringLiteral("storyLogout"));
    try {
        if (syncing()) {
            call(cb.refusedWhileSyncing);
            co_return;
        }
        const auto current = currentOf(*environment);
        if (!current) co_return;
        call(cb.beforeLocking);
        if (current->isPro) {
            showLoader();
            if (auto vault = proVaultOrchestrator(*environment, current->index)) {
                auto lock = vault->lock();
                co_await std::move(lock);
            }
            hideLoader();
        } else if (auto vault = environment->personalVault(current->index)) {
            vault->lock();  // started; it waits for the synchronisation lock by itself
        }
    } catch (...) {
        hideLoader();
        reportException(QStringLiteral("storyLogout"), std::current_exception());
    }
}

QCoro::Task<void> storyForceSync(std::shared_ptr<DeviceEnvironment> environment, SessionStoryServices services,
                                 ForceSyncCallbacks cb) {
    services = withDefaults(environment, std::move(services));
    addLog(QStringLiteral("storyForceSync"));
    const auto current = currentOf(*environment);
    if (syncing() || !current) co_return;
    syncLoaderStart();
    try {
        if (current->isPro) {
            if (auto vault = proVaultOrchestrator(*environment, current->index)) {
                auto sync = vault->launchFullSynchro();
                co_await std::move(sync);
                proCacheMode().value = false;
                if (services.fetchProDevices) {
                    auto fetch = services.fetchProDevices();
                    co_await std::move(fetch);
                }
            }
        } else if (auto vault = environment->personalVault(current->index)) {
            auto sync = vault->launchFullSynchro();
            co_await std::move(sync);
        }
        syncLoaderSuccess();
    } catch (...) {
        const auto error = std::current_exception();
        syncLoaderFailure();
        if (cb.onError) cb.onError(storyFailureOf(error));
        reportException(QStringLiteral("storyForceSync"), error);
    }
}

QCoro::Task<void> storyRevokePersoDevice(std::shared_ptr<DeviceEnvironment> environment,
                                         std::shared_ptr<const PersoDeviceState> device,
                                         RevokePersoDeviceCallbacks cb) {
    addLog(QStringLiteral("storyRevokePersoDevice"));
    try {
        auto confirm = cb.confirm();
        if (!co_await std::move(confirm)) co_return;
        showLoader();
        const auto current = currentOf(*environment);
        auto vault = current && !current->isPro ? environment->personalVault(current->index) : nullptr;
        if (!vault) throw std::logic_error("no personal vault is open");
        auto revoke = vault->revokeDevice(device->index);
        co_await std::move(revoke);
        hideLoader();
        call(cb.onSuccess);
    } catch (...) {
        hideLoader();
        reportException(QStringLiteral("storyRevokePersoDevice"), std::current_exception());
        if (cb.onError) cb.onError(device->name);
    }
}

QCoro::Task<void> storyRevokeProDevice(std::shared_ptr<DeviceEnvironment> environment,
                                       SessionStoryServices services, ProAuthorizedDevice device,
                                       RevokeProDeviceCallbacks cb) {
    services = withDefaults(environment, std::move(services));
    addLog(QStringLiteral("storyRevokeProDevice"));
    try {
        auto confirm = cb.confirm();
        if (!co_await std::move(confirm)) co_return;
        showLoader();
        const auto current = currentOf(*environment);
        auto vault = current && current->isPro ? proVaultOrchestrator(*environment, current->index) : nullptr;
        if (!vault) throw std::logic_error("no pro vault is open");
        auto revoke = vault->revokeDeviceAuthenticated(device.deviceId);
        co_await std::move(revoke);
        if (device.deviceId == vault->publicDescription().deviceId) {
            call(cb.onThisDeviceRevoked);
            if (!services.deleteProVaultFromVaultListAndLocalData)
                throw std::logic_error("no removal of a pro vault installed");
            auto removal = services.deleteProVaultFromVaultListAndLocalData(current->index);
            co_await std::move(removal);
        } else if (services.fetchProDevices) {
            auto fetch = services.fetchProDevices();
            co_await std::move(fetch);
        }
        hideLoader();
        call(cb.onSuccess);
    } catch (...) {
        hideLoader();
        reportException(QStringLiteral("storyRevokeProDevice"), std::current_exception());
        if (cb.onError) cb.onError(device.deviceName);
    }
}

QCoro::Task<void> storyEditProDeviceName(std::shared_ptr<DeviceEnvironment> environment,
                                         SessionStoryServices services, ProAuthorizedDevice device, QString newName,
                                         EditProDeviceNameCallbacks cb) {
    services = withDefaults(environment, std::move(services));
    addLog(QStringLiteral("storyEditProDeviceName"));
    showLoader();
    syncLoaderStart();
    try {
        const auto current = currentOf(*environment);
        auto vault = current && current->isPro ? proVaultOrchestrator(*environment, current->index) : nullptr;
        if (!vault) throw std::logic_error("no pro vault is open");
        auto rename = vault->renameDevice(device.deviceId, newName);
        co_await std::move(rename);
        hideLoader();
        syncLoaderSuccess();
        if (services.fetchProDevices) {
            auto fetch = services.fetchProDevices();
            co_await std::move(fetch);
        }
        call(cb.onSuccess);
    } catch (...) {
        hideLoader();
        syncLoaderFailure();
        reportException(QStringLiteral("storyEditProDeviceName"), std::current_exception());
        call(cb.onError);
    }
}

SecureClipboardPreferenceStories::SecureClipboardPreferenceStories(std::shared_ptr<DeviceEnvironment> environment)
    : _environment(environment) {}

QCoro::Task<void> SecureClipboardPreferenceStories::changePref(bool value) {
    addLog(QStringLiteral("SecureClipboardPreferenceStories.changePref"));
    try {
        auto environment = _environment.lock();
        if (!environment) throw std::logic_error("device environment gone");
        const auto current = currentOf(*environment);
        if (!current) throw std::logic_error("no current vault");
        SecureClipboardPrefPersistor persistor(environment->settings);
        auto store = persistor.toggleSecureClipboard(current->index, value);
        co_await std::move(store);
        _state.setValue(value);
    } catch (...) {
        reportException(QStringLiteral("SecureClipboardPreferenceStories.changePref"), std::current_exception());
    }
}

QCoro::Task<void> SecureClipboardPreferenceStories::useVaultClipboardPreference() {
    try {
        auto environment = _environment.lock();
        if (!environment) co_return;
        const auto current = currentOf(*environment);
        if (!current) co_return;
        SecureClipboardPrefPersistor persistor(environment->settings);
        auto read = persistor.isSecureClipboardActivated(current->index);
        const bool value = co_await std::move(read);
        _state.setValue(value);
    } catch (...) {
        reportException(QStringLiteral("SecureClipboardPreferenceStories.init"), std::current_exception());
    }
}

ScreenCaptureStories::ScreenCaptureStories(Platform platform, std::shared_ptr<TimerFactory> timers)
    : _platform(std::move(platform)), _timers(std::move(timers)) {}

ScreenCaptureStories::~ScreenCaptureStories() {
    if (_reEnable) _reEnable->cancel();
}

QCoro::Task<void> ScreenCaptureStories::setPreventScreenCapture(bool prevent,
                                                                std::optional<std::chrono::seconds> duration,
                                                                std::function<void()> onAllowed,
                                                                std::function<void()> onPrevented) {
    addLog(QStringLiteral("setPreventScreenCapture"));
    try {
        if (prevent) {
            if (_reEnable) _reEnable->cancel();
            _reEnable.reset();
            auto protect = _platform.protect();
            co_await std::move(protect);
            _state.setValue(true);
            call(onPrevented);
            co_return;
        }
        if (!duration) co_return;
        auto unprotect = _platform.unprotect();
        co_await std::move(unprotect);
        _state.setValue(false);
        if (_reEnable) _reEnable->cancel();
        std::weak_ptr<bool> alive = _alive;
        _reEnable = _timers->singleShot(*duration, [this, alive, onPrevented] {
            if (alive.expired()) return;
            [](ScreenCaptureStories* self, std::function<void()> prevented) -> QCoro::Task<void> {
                try {
                    auto protect = self->_platform.protect();
                    co_await std::move(protect);
                    self->_state.setValue(true);
                    call(prevented);
                } catch (...) {
                    reportException(QStringLiteral("setPreventScreenCapture"), std::current_exception());
                }
            }(this, onPrevented);
        });
        call(onAllowed);
    } catch (...) {
        reportException(QStringLiteral("setPreventScreenCapture"), std::current_exception());
    }
}

QCoro::Task<void> ScreenCaptureStories::maybeActivateScreenProtection() {
    addLog(QStringLiteral("maybeActivateScreenProtection"));
    try {
        if (!_state.value()) co_return;
        auto protect = _platform.protect();
        co_await std::move(protect);
    } catch (...) {
        reportException(QStringLiteral("maybeActivateScreenProtection"), std::current_exception());
    }
}

}  // namespace kelvaro
