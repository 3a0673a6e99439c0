#pragma once
// The services of the application frame around one window: the tray, the links and the
// services wrapper that starts them. The application frame builds it once and calls build()
// at its first build and after each change of language.

#include "gui/shell/app_links.h"
#include "gui/shell/app_services_wrapper.h"
#include "gui/shell/system_tray_service.h"

#include <QPointer>

#include <memory>

class QWidget;

namespace kelvaro {

class ShellFrame {
public:
    struct Options {
        QWidget* window = nullptr;
        std::shared_ptr<AppLinksService> links;
        QString webAppHost;
        std::function<std::shared_ptr<WindowControl>()> appWindow;
        SystemTrayService::Options tray;
        Observable<bool>* isAppVisibleNotifier = nullptr;  // required: the device's flag
        // Runs work after the window's first frame (the next event-loop turn when none is given).
        std::function<void(std::function<void()>)> afterFirstFrame;
    };

    explicit ShellFrame(Options options);
    ~ShellFrame();
    ShellFrame(const ShellFrame&) = delete;
    ShellFrame& operator=(const ShellFrame&) = delete;

    void build();

    AppServicesWrapper& services() { return _wrapper; }
    KelvaroAppLinks& appLinks() { return _appLinks; }
    SystemTrayService* tray() const { return _tray.get(); }

private:
    void _useSystemTray();
    void _useAppLinks();

    Options _options;
    KelvaroAppLinks _appLinks;
    AppServicesWrapper _wrapper;
    std::unique_ptr<SystemTrayService> _tray;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace kelvaro
