/*
 * Builds the update and emergency-message stories from the device environment and ties them to the
 * window: their banners go to the application's container, their periodic work into slots of the
 * frame's service wrapper. The slots have to be filled before the wrapper's first build, which
 * skips an empty one and does not start the update check again later. When called, they put the
 * work off until after the first frame, and the postponed callbacks check a weak token before they
 * touch objects owned here.
 */
#include "gui/shell/app_shell_services.h"

#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/services/helpers/url_launcher.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "foundation/async.h"
#include "gui/app_updates/app_update_dialog.h"
#include "gui/emergency/emergency_message_banner.h"
#include "gui/frame/app.h"
#include "gui/frame/banner_container.h"
#include "gui/frame/vault_not_saved_banner.h"
#include "gui/shell/shell_frame.h"

namespace kelvaro {

namespace {

// The process's Qt timers, held without ownership.
std::shared_ptr<TimerFactory> processTimers() {
    // The empty deleter matters: the factory belongs to the process, and an ordinary shared_ptr
    // would delete it with its last copy.
    return std::shared_ptr<TimerFactory>(&qtTimerFactory(), [](auto*) {});
}

}  // namespace

AppShellServices::AppShellServices(App& app, ShellFrame& frame, std::shared_ptr<DeviceEnvironment> environment,
                                   std::shared_ptr<UrlLauncher> urlLauncher, AppShellSettings settings) {
    // Held weakly, so the callback below, stored in the update stories, does not keep the
    // environment alive.
    std::weak_ptr<DeviceEnvironment> env = environment;
    auto api = environment->api;
    _updates = std::make_shared<AppUpdateStories>(AppUpdateStories::Dependencies{
        [api]() { return api->fetchAppVersionInformations(); }, processTimers(), settings.appVersion,
        [env] {
            const auto environment = env.lock();
            if (!environment) return false;
            // One pro vault that asks for it is enough, and an unset preference counts as false:
            // the values unset, false, true give true, while unset and false alone give false.
            // Personal vaults are passed over.
            for (const auto& description : environment->vaultListOrchestrator->value())
                if (const auto* pro = std::get_if<ProVaultPublicDescription>(&description);
                    pro && pro->config.preventUpdatePopup.value_or(false))
                    return true;
            return false;
        },
        urlLauncher, settings.downloadPageUrl, environment->reporter, environment->indicators});
    _emergency = std::make_unique<EmergencyMessageStories>(EmergencyMessageStories::Dependencies{
        EmergencyMessageStories::httpEmergencyMessageFetcher(
            [api]() -> QCoro::Task<EmergencyMessageWithCheckInterval> {
                auto call = api->getEmergencyMessage();
                co_return EmergencyMessageWithCheckInterval::fromDTO(co_await std::move(call));
            },
            environment->reporter),
        processTimers(), environment->clock, settings.appVersion, environment->emergencyMessageBannerState.get(),
        environment->reporter, environment->indicators});
    _dialogs = std::make_unique<AppUpdateDialogService>(app, _updates);

    // The banner and the slots below use this pointer without owning the stories, which must still
    // exist whenever one of them calls it.
    auto* emergency = _emergency.get();
    app.banners().addBanner(new EmergencyMessageBanner(*environment->emergencyMessageBannerState,
                                                       {[emergency] { emergency->toggleEmergencyMessageBanner(); },
                                                        [urlLauncher](QString url) {
                                                            // Without a launcher a click on the link does
                                                            // nothing. Otherwise the opening runs detached,
                                                            // because this plain callback cannot await it.
                                                            if (!urlLauncher) return;
                                                            detach(serviceOpenUrl(*urlLauncher, url),
                                                                   QStringLiteral("openEmergencyMessageLink"));
                                                        }}));

    // Before the banners are first measured: the open emergency banner's greatest height, or the closed one's.
    app.banners().setUnmeasuredHeight([state = environment->emergencyMessageBannerState] {
        return state->value().visible ? 164 : 88;
    });

    const auto indicators = environment->indicators;
    app.banners().addBanner(new VaultNotSavedBanner(indicators->vaultSaveFailing(),
                                                    indicators->vaultChangesLostAtLock(),
                                                    [indicators] { indicators->dismissVaultChangesLostAtLock(); }));

    // A reference to the wrapper's own slots, not a copy, so the assignments below are what its
    // build calls.
    auto& services = frame.services().services();
    // Both start with a request, whose network and TLS set-up the first frame does not wait for;
    // a pause asked before the first frame stands.
    App* shown = &app;
    // Expires when this object is destroyed, so a first frame that comes later starts nothing on
    // dead dialogs or stories.
    const std::weak_ptr<bool> alive = _alive;
    services.usePeriodicAppVersionCheck = [this, shown, alive] {
        shown->afterFirstFrame([this, alive] {
            if (!alive.expired()) _dialogs->usePeriodicAppVersionCheck();
        });
    };
    // Shared by both slots and the postponed callback: launch sets it, pause clears it, and the
    // callback consumes it. With launch, pause, launch before the first frame, two callbacks wait;
    // the first finds true, resets it and fetches, the second finds false and returns.
    auto fetchWanted = std::make_shared<bool>(false);
    services.launchEmergencyMessagePeriodicFetch = [emergency, shown, alive, fetchWanted] {
        *fetchWanted = true;
        shown->afterFirstFrame([emergency, alive, fetchWanted] {
            if (alive.expired() || !std::exchange(*fetchWanted, false)) return;
            detach(emergency->launchEmergencyMessagePeriodicFetch(),
                   QStringLiteral("launchEmergencyMessagePeriodicFetch"));
        });
    };
    services.pauseEmergencyMessagePeriodicFetch = [emergency, fetchWanted] {
        *fetchWanted = false;
        // Clearing the flag only cancels a launch still waiting for the first frame; this call
        // reaches a fetch that has already been launched.
        emergency->pauseEmergencyMessagePeriodicFetch();
    };
}

// Defined here because the header only declares AppUpdateDialogService, and unique_ptr needs the
// complete type to delete it. Members go in reverse order: the token first, then the dialogs,
// before this object's hold on the update stories.
AppShellServices::~AppShellServices() = default;

}  // namespace kelvaro
