// The global settings, with and without the screen-capture protection this desktop lacks, and its
// duration question, as the screenshot program shows them. The settings of an open vault are shot
// from the composed program.
#include "gui/pages/settings/global_settings.h"
#include "gui/pages/settings/settings_dialogs.h"
#include "gui/screenshots/screenshot_registry.h"

#include "gui/gui_test_support.h"
#include "gui/screenshots/screenshot_window.h"

namespace kelvaro {
namespace {
namespace settings_screenshots {

// Values that live as long as the process: the pages only read them.
struct Values {
    Observable<bool> capture{true};
};
Values& values() {
    static Values v;
    return v;
}

GlobalSettingsPorts globalPorts(bool withCapture = false) {
    GlobalSettingsPorts ports;
    ports.showSupportInfoDialog = [] {};
    ports.openReleaseNotes = [] {};
    ports.doUpdate = []() -> QCoro::Task<void> { co_return; };
    ports.appVersion = QStringLiteral("6.0.0");
    if (withCapture) {
        ports.preventScreenCapture = &values().capture;
        ports.setPreventScreenCapture = [](bool, std::optional<std::chrono::seconds>, std::function<void()>,
                                           std::function<void()>) -> QCoro::Task<void> { co_return; };
        ports.askAllowDuration = []() -> QCoro::Task<std::optional<std::chrono::seconds>> { co_return std::nullopt; };
    }
    return ports;
}

const ScreenshotRegistration global(QStringLiteral("settings-global"), [] {
    auto app = screenshotWindow();
    app->navigator().push(new SettingsScreen(globalPorts()));
    return app;
});
const ScreenshotRegistration globalCapture(QStringLiteral("settings-global-with-capture-protection"), [] {
    auto app = screenshotWindow();
    app->navigator().push(new SettingsScreen(globalPorts(true)));
    return app;
});

const ScreenshotRegistration duration(QStringLiteral("settings-screen-capture-duration"), [] {
    auto app = screenshotWindow();
    app->navigator().push(new SettingsScreen(globalPorts(true)));
    app->navigator().dialogs().show(new ScreenCaptureDurationDialog());
    return app;
});

}  // namespace settings_screenshots
}  // namespace
}  // namespace kelvaro
