/*
 * Assembles a vault page from the device environment, the window services and the functions
 * supplied by the caller. It first fills the view model's dependency record, then completes the
 * widget record with sources from the environment where the caller gave none, and last constructs
 * the page from both. Most closures hold the environment through a shared pointer, so it lives at
 * least as long as they do. The page does not exist while its own closures are being made, so the
 * one that needs it reads a shared pointer filled at the end.
 */
#include "gui/pages/vault/vault_screen_wiring.h"

#include "business_logic/business_state/connectivity/kelvaro_connectivity.h"
#include "business_logic/business_state/flags/biometry_flags.h"
#include "business_logic/business_state/flags/pro_cache_mode.h"
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_to_ui_model/devices/device_states.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/business_to_ui_model/websites/website_list_state.h"
#include "business_logic/stories/autolock/autolock_stories.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "foundation/error_reporting.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/pages/vault_list/vault_list_view_model.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

namespace kelvaro {

// The environment must not be null, since it is used at once. The page is created without a
// parent, so the caller has to place it in a parent or delete it.
VaultScreen* makeVaultScreen(VaultScreenWiring wiring, const VaultScreenOptions& options) {
    auto env = wiring.environment;
    const WindowServices window = wiring.window;
    // The shared holder lets the closure below see the page assigned later, and the QPointer
    // inside turns null when the page is destroyed.
    auto screen = std::make_shared<QPointer<VaultScreen>>();
    // The devices badge is a hook: it lives as long as the page.
    std::shared_ptr<HookValue<bool>> needsMoreDevices = env->deviceStates->useNeedsMoreDevices();

    VaultScreenViewModel::Dependencies deps;
    deps.currentVault = &env->roots->currentVault;
    deps.vaultName = &env->vaultListStates->currentVaultNameState;
    deps.description = &env->vaultListStates->currentVaultDescriptionState;
    deps.needsMoreDevices = needsMoreDevices.get();
    // The raw pointer just above is valid only while the hook lives; this shared copy keeps it
    // alive.
    deps.keepAlive = needsMoreDevices;
    deps.contactsWarning = &env->vaultListStates->warningBadgeState;
    deps.selection = wiring.selection;
    deps.storyForceSync = [env](ForceSyncCallbacks cb) { return storyForceSync(env, std::move(cb)); };
    deps.storyLogout = [env](LogoutCallbacks cb) { return storyLogout(env, std::move(cb)); };
    // The loads are appended in this order: auto-lock, folded folders when given, biometry,
    // website list.
    deps.openingLoads.push_back([env] { return storyInitShouldAutolockWithSession(env); });
    if (wiring.initFoldedFolders) deps.openingLoads.push_back(wiring.initFoldedFolders);
    deps.openingLoads.push_back([env]() -> QCoro::Task<void> {
        const auto current = env->roots->currentVault.value();
        // Without a current vault there is nothing to read. Otherwise the local copy of it stays
        // in the coroutine while the read is awaited.
        if (!current) co_return;
        try {
            auto read = env->biometryFlags->isBiometryEnabledForVault(*current);
            // The answer is not used here, and a failure is reported rather than passed on to
            // whoever awaits this load.
            co_await std::move(read);
        } catch (...) {
            reportException(QStringLiteral("isBiometryEnabledForVault"), std::current_exception());
        }
    });
    deps.openingLoads.push_back([env] { return env->websiteListState->initWWebsiteList(); });
    deps.initAutolockDelay = [env] { return storyInitAutolockDelay(env); };
    deps.confirmPasswordSetup = [window]() -> QCoro::Task<bool> {
        auto* navigator = window.navigator();
        // No navigator means no place for the dialog, which counts as a refusal.
        if (!navigator) co_return false;
        auto ask = showConfirmationDialog(
            navigator->dialogs(), [] { return qtTrId("vault_screen_password_prompt_later"); },
            [] { return qtTrId("vault_screen_password_prompt_text"); },
            [] { return qtTrId("vault_screen_password_prompt_define"); },
            ConfirmationOptions{[] { return qtTrId("vault_screen_password_prompt_title"); }, std::nullopt, "text"});
        co_return co_await std::move(ask);
    };
    deps.definePassword = wiring.definePassword;
    deps.suggestAppRatingIfNeeded = wiring.suggestAppRatingIfNeeded;
    deps.biometryAvailable = [env] { return env->biometryFlags->biometryAvailable(); };
    deps.showBiometrySuggestion = wiring.showBiometrySuggestion;
    // The shared_ptr<void> hides the handle's type from the view model yet still destroys the real
    // object.
    deps.armAutolock = [env](std::function<void()> onLock) -> std::shared_ptr<void> {
        return useAutolockWithTimer(env, std::move(onLock));
    };
    deps.popToRoot = [window] {
        if (auto* navigator = window.navigator()) navigator->popToRoot();
    };
    // Answers false before the page is assigned, after it is destroyed and while it has no
    // navigator.
    deps.isShown = [screen] {
        auto* navigator = *screen ? (*screen)->navigator() : nullptr;
        return navigator && navigator->isCurrent(*screen);
    };
    deps.afterFrame = [](std::function<void()> work) {
        // Queued, the work runs only once control is back in the event loop. The context is the
        // application and not the page, so the work is delivered even if the page is gone by then.
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
    };
    deps.errorToast = [window](QString text) { window.toasts().error(text); };

    auto widgets = std::move(wiring.widgets);
    // Values from the caller win; the environment only fills gaps. The online source must be
    // settled before the offline block below copies it.
    if (!widgets.syncState) widgets.syncState = &env->indicators->synchronizationState();
    if (!widgets.online) widgets.online = &env->connectivity();
    // This one field decides for the whole offline group: when the caller sets it, the
    // connectivity, cache mode and watch are left as given.
    if (!widgets.offline.currentVault) {
        widgets.offline.currentVault = [env] { return env->roots->currentVault.value(); };
        widgets.offline.connectivity = widgets.online;
        widgets.offline.cacheMode = [env] { return env->roots->proCacheMode.value; };
        // The cache mode notifies nobody: a synchronisation's end is when it may have changed.
        widgets.offline.watch.push_back([indicators = env->indicators](std::function<void()> refresh) {
            return indicators->synchronizationState().subscribe([refresh] { refresh(); });
        });
    }

    // Both records are moved from here and must not be read afterwards. The assignment that
    // follows is what lets isShown start answering true.
    auto* page = new VaultScreen(std::move(deps), std::move(widgets), options.shouldPromptPasswordSetup,
                                 options.shouldSuggestBiometry);
    *screen = page;
    return page;
}

}  // namespace kelvaro
