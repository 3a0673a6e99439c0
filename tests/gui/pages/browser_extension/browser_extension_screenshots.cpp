// The browser set-up page in each state, which the vault list reaches as well, as the screenshot
// program shows it. The extensions' dialog of an open vault and the question before a connected
// browser is let go are shot from the composed program.
#include "browser_pages_world.h"

#include "gui/frame/banner_container.h"
#include "gui/pages/browser_extension/browser_extension_pages.h"
#include "gui/pages/browser_extension/browser_manual_setup_screen.h"
#include "gui/pages/browser_extension/socket_error_banner.h"
#include "gui/screenshots/screenshot_registry.h"
#include "gui/screenshots/screenshot_window.h"

#include "foundation/async.h"

namespace kelvaro {
namespace {
namespace browser_extension_screenshots {

using namespace kelvaro::testing;

// Keeps the stories and their device as long as the window.
class WorldHolder final : public QObject {
public:
    explicit WorldHolder(QObject* parent) : QObject(parent) {}
    BrowserPagesWorld world;
};

BrowserPagesWorld& worldOf(App& app) {
    return (new WorldHolder(&app))->world;
}

// The manual set-up page of the browser, started, then moved to the step.
std::unique_ptr<App> manual(BrowserApp browser, bool quick, std::optional<BrowserSetupSteps> step = std::nullopt) {
    auto app = screenshotWindow();
    auto& world = worldOf(*app);
    auto* page = new BrowserManualSetupScreen(world.ports(), browser, quick);
    app->navigator().push(page);
    page->viewModel().start();
    if (step) world.stories->setupCurrentStepNotifier.setValue(*step);
    return app;
}

const ScreenshotRegistration code(QStringLiteral("browser-setup-code"), [] { return manual(BrowserApp::edge, false); });
const ScreenshotRegistration waiting(QStringLiteral("browser-setup-waiting"), [] {
    return manual(BrowserApp::edge, false, BrowserSetupSteps::waitingForAuthCodeOnExtension);
});
// The bridge takes no more set-up attempts for 42 s.
const ScreenshotRegistration paused(QStringLiteral("browser-setup-paused"), [] {
    auto app = manual(BrowserApp::edge, false, BrowserSetupSteps::waitingForExtensionToOpenSocket);
    auto* page = dynamic_cast<BrowserManualSetupScreen*>(app->navigator().currentPage());
    if (page) page->viewModel().ports().stories->setupPauseSecondsNotifier.setValue(42);
    return app;
});
const ScreenshotRegistration expired(QStringLiteral("browser-setup-expired"),
                                     [] { return manual(BrowserApp::edge, false, BrowserSetupSteps::timerExpired); });
const ScreenshotRegistration hack(QStringLiteral("browser-setup-hack"),
                                  [] { return manual(BrowserApp::firefox, false, BrowserSetupSteps::hackDetected); });
const ScreenshotRegistration errored(QStringLiteral("browser-setup-errored"),
                                     [] { return manual(BrowserApp::opera, false, BrowserSetupSteps::errored); });
const ScreenshotRegistration unlistedSafe(QStringLiteral("browser-setup-unlisted-code"),
                                          [] { return manual(BrowserApp::unknown, false); });
const ScreenshotRegistration unlistedQuick(QStringLiteral("browser-setup-unlisted-quick"),
                                           [] { return manual(BrowserApp::unknown, true); });
const ScreenshotRegistration unlistedExpired(QStringLiteral("browser-setup-unlisted-expired"), [] {
    return manual(BrowserApp::unknown, false, BrowserSetupSteps::timerExpired);
});

// The bridge without a port: its banner above the page.
const ScreenshotRegistration socketError(QStringLiteral("browser-socket-error-banner"), [] {
    auto app = screenshotWindow();
    auto& world = worldOf(*app);
    world.stories->showSocketErrorBannerNotifier.setValue(true);
    app->banners().addBanner(new SocketErrorBanner(world.stories->showSocketErrorBannerNotifier));
    auto* page = new BrowserManualSetupScreen(world.ports(), BrowserApp::edge, false);
    app->navigator().push(page);
    page->viewModel().start();
    return app;
});

}  // namespace browser_extension_screenshots
}  // namespace
}  // namespace kelvaro
