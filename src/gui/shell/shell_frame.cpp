#include "gui/shell/shell_frame.h"

#include "business_logic/business_state/flags/app_visibility.h"
#include "foundation/async.h"

#include <QTimer>
#include <QWidget>

#include <stdexcept>

namespace kelvaro {

namespace {
Observable<bool>& requireVisibility(Observable<bool>* isAppVisibleNotifier) {
    if (!isAppVisibleNotifier) throw std::invalid_argument("a shell frame needs the window's visibility");
    return *isAppVisibleNotifier;
}
}  // namespace

ShellFrame::ShellFrame(Options options)
    : _options(std::move(options)),
      _appLinks({_options.links, _options.webAppHost, _options.appWindow}),
      _wrapper(AppServices::withDefaults(), requireVisibility(_options.isAppVisibleNotifier)) {
    if (!_options.afterFirstFrame)
        _options.afterFirstFrame = [](std::function<void()> work) { QTimer::singleShot(0, std::move(work)); };
    _wrapper.services().useSystemTray = [this] { _useSystemTray(); };
    _wrapper.services().useAppLinks = [this] { _useAppLinks(); };
}

ShellFrame::~ShellFrame() {
    if (_tray) _tray->dispose();
}

void ShellFrame::build() {
    _wrapper.build();
}

void ShellFrame::_useSystemTray() {
    if (_tray) return;
    _tray = std::make_unique<SystemTrayService>(_options.window, _options.tray);
    // The icon, its menu and the desktop's notification area wait for the window's first frame.
    std::weak_ptr<bool> alive = _alive;
    _options.afterFirstFrame([this, alive] {
        if (alive.expired()) return;
        detach(_tray->initSystemTrayOnDesktop(), SystemTrayService::kStoryName);
    });
}

void ShellFrame::_useAppLinks() {
    std::weak_ptr<bool> alive = _alive;
    // The handlers' slots are filled before the reading starts, so the first link finds them.
    _options.afterFirstFrame([this, alive] {
        if (alive.expired()) return;
        detach(_appLinks.storyReadInitialAppLinkAndListen(), KelvaroAppLinks::kReadStoryName);
    });
}

}  // namespace kelvaro
