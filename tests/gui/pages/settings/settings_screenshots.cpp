// The global settings as the screenshot program shows them: this desktop has no screen-capture
// protection, so the page offers none. The settings of an open vault are shot from the composed
// program.
#include "gui/pages/settings/global_settings.h"
#include "gui/screenshots/screenshot_registry.h"

#include "gui/gui_test_support.h"
#include "gui/screenshots/screenshot_window.h"

namespace kelvaro {
namespace {
namespace settings_screenshots {

GlobalSettingsPorts globalPorts() {
    GlobalSettingsPorts ports;
    ports.showSupportInfoDialog = [] {};
    ports.openReleaseNotes = [] {};
    ports.doUpdate = []() -> QCoro::Task<void> { co_return; };
    ports.appVersion = QStringLiteral("6.0.0");
    return ports;
}

const ScreenshotRegistration global(QStringLiteral("settings-global"), [] {
    auto app = screenshotWindow();
    app->navigator().push(new SettingsScreen(globalPorts()));
    return app;
});

}  // namespace settings_screenshots
}  // namespace
}  // namespace kelvaro
