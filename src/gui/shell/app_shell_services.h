#pragma once
// The shell's own services over the device's personal server: the periodic update check with
// its dialog, and the emergency-message fetch with its banner.

#include "business_logic/stories/app/app_update_stories.h"
#include "business_logic/stories/app/emergency_message_stories.h"

#include <memory>

namespace kelvaro {

class App;
class DeviceEnvironment;
class ShellFrame;
class UrlLauncher;
class AppUpdateDialogService;

struct AppShellSettings {
    QString appVersion;       // the cached app version
    QString downloadPageUrl;  // opened by "UPDATE"
};

class AppShellServices {
public:
    AppShellServices(App& app, ShellFrame& frame, std::shared_ptr<DeviceEnvironment> environment,
                     std::shared_ptr<UrlLauncher> urlLauncher, AppShellSettings settings);
    ~AppShellServices();

    const std::shared_ptr<AppUpdateStories>& updates() const { return _updates; }
    EmergencyMessageStories& emergency() { return *_emergency; }

private:
    std::shared_ptr<AppUpdateStories> _updates;
    std::unique_ptr<EmergencyMessageStories> _emergency;
    std::unique_ptr<AppUpdateDialogService> _dialogs;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace kelvaro
