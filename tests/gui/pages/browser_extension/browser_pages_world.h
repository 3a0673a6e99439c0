/*
 * Builds a simulated device with seeded preferences and a real socket server, and puts the browser
 * set-up stories on top, so that pages can be tested without a real browser, dialog or clipboard.
 * The constructor wires these parts and loads the preferences; ports() then hands the stories to a
 * page, together with functions that write their calls into the lists at the end. A test sets
 * launcher->installed or confirmAnswer beforehand, acts on the page and reads the lists.
 */
#pragma once
// The browser-extension pages over real set-up stories: a device, its preferences, a socket
// server bound on loopback, and ports that record what reaches the screens.

#include "business_logic/platform_and_web_services/browser_detection/browser_launcher.h"
#include "business_logic/platform_and_web_services/persistors/user_data_protector.h"
#include "business_logic/platform_and_web_services/settings/browser_extension_unsafe_config_persistor.h"
#include "business_logic/stories/browser_extension/browser_extension_config_stories.h"
#include "business_logic/stories/browser_extension/browser_setup_preference_stories.h"
#include "gui/pages/browser_extension/browser_extension_page_ports.h"
#include "gui/pages/import/import_platform.h"
#include "support/memory_keyring.h"
#include "support/recording_browser_launcher.h"
#include "support/seeded_browser_setup_preferences.h"
#include "support/simulated_device.h"

namespace kelvaro::testing {

// The handler the bound server is started with; it ignores the request and answers an empty
// object.
inline QCoro::Task<boost::json::object> answerNothing(boost::json::object) {
    co_return boost::json::object{};
}

struct BrowserPagesWorld {
    // The stories take the server, the preferences and the cache, so these are created first. With
    // bind false the server is made but not started, which is how a test gets the socket error.
    explicit BrowserPagesWorld(bool bind = true) {
        server = SocketServer::create({device.reporter, device.timers, device.clock, sodiumRandomSource(),
                                       device.env->cryptography, QStringLiteral("app.kelvaro.test")});
        preferences = std::make_shared<SeededBrowserSetupPreferences>(device.env);
        cache = std::make_shared<BrowserExtensionUnsafeConfigPersistor>(
            device.env->settings,
            std::make_shared<UserDataProtector>(keyring, device.dir.file(QStringLiteral("protection.key"))));
        // The last function runs the work in place, so what the stories hand to it is finished
        // when the call returns.
        stories = BrowserExtensionConfigStories::create({server, preferences, cache, launcher, device.env->cryptography,
                                                         device.timers, QStringLiteral("app.kelvaro.test"),
                                                         [](std::function<void()> work) { work(); }});
        runTask(preferences->getPersoVaultsBrowserSetupPreferences());
        if (bind) runTask(server->initOnMainThread(answerNothing));
    }

    // The functions capture this, so the world has to outlive each page or view model given these
    // ports, and must not be moved meanwhile.
    BrowserExtensionPagePorts ports() {
        BrowserExtensionPagePorts ports;
        ports.stories = stories;
        ports.confirmDisconnect = [this](QString name) -> QCoro::Task<bool> {
            confirmations << name;
            co_return confirmAnswer;
        };
        ports.openManualSetup = [this](BrowserApp browser, bool quick) { manualSetups.emplace_back(browser, quick); };
        ports.errorToast = [this](QString text) { toasts << QStringLiteral("error: ") + text; };
        ports.infoToast = [this](QString text) { toasts << QStringLiteral("info: ") + text; };
        ports.successToast = [this](QString text) { toasts << QStringLiteral("success: ") + text; };
        ports.browserIcon = browserBadge;
        ports.openUrl = [this](QString address) -> QCoro::Task<void> {
            openedUrls << address;
            co_return;
        };
        ports.copy = [this](QString text, bool sensitive) -> QCoro::Task<bool> {
            copies.emplace_back(text, sensitive);
            co_return true;
        };
        ports.timers = device.timers.get();
        return ports;
    }

    SimulatedNetwork network;
    // Built from network, which therefore has to stay declared above it. The default initializers
    // run before the constructor's body, so keyring and launcher are ready there too.
    SimulatedDevice device{network};
    std::shared_ptr<MemoryKeyring> keyring = std::make_shared<MemoryKeyring>();
    std::shared_ptr<RecordingBrowserLauncher> launcher = std::make_shared<RecordingBrowserLauncher>();
    std::shared_ptr<SocketServer> server;
    std::shared_ptr<SeededBrowserSetupPreferences> preferences;
    std::shared_ptr<BrowserExtensionUnsafeConfigPersistor> cache;
    std::shared_ptr<BrowserExtensionConfigStories> stories;

    QStringList confirmations;
    bool confirmAnswer = true;
    std::vector<std::pair<BrowserApp, bool>> manualSetups;
    QStringList toasts;
    QStringList openedUrls;
    std::vector<std::pair<QString, bool>> copies;
};

}  // namespace kelvaro::testing
