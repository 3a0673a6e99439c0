#include "business_logic/business_state/flags/app_visibility.h"

#include "foundation/async.h"

#include <QString>

#include <utility>

namespace kelvaro {

Observable<bool>& isAppVisibleNotifier() {
    static Observable<bool> instance(false);
    return instance;
}

void AppVisibilityListener::start(std::shared_ptr<AppWindow> window) {
    _isAppVisible.setValue(true);
    if (!window) return;
    detach(_readMinimized(window, &_isAppVisible), QStringLiteral("appVisibilityListener.start"));
    Observable<bool>* isAppVisible = &_isAppVisible;
    window->addListener([isAppVisible](WindowEvent event) {
        switch (event) {
            case WindowEvent::focus:
                isAppVisible->setValue(true);
                break;
            case WindowEvent::minimize:
            case WindowEvent::close:
                isAppVisible->setValue(false);
                break;
            case WindowEvent::blur:
            case WindowEvent::restore:
                break;
        }
    });
}

QCoro::Task<void> AppVisibilityListener::_readMinimized(std::shared_ptr<AppWindow> window,
                                                        Observable<bool>* isAppVisible) {
    const bool minimized = co_await window->isMinimized();
    isAppVisible->setValue(!minimized);
}

AppVisibilityListener& appVisibilityListener() {
    static AppVisibilityListener instance(isAppVisibleNotifier());
    return instance;
}

namespace {
std::shared_ptr<AppWindow>& appWindowSlot() {
    static std::shared_ptr<AppWindow> window;
    return window;
}
}  // namespace

std::shared_ptr<AppWindow> appWindow() {
    return appWindowSlot();
}

void setAppWindow(std::shared_ptr<AppWindow> window) {
    appWindowSlot() = std::move(window);
}

QCoro::Task<void> hackFixWindowsTextInputWritabilityAfterWindowsHello(std::shared_ptr<AppWindow> window) {
    if (!window) co_return;
    co_await window->hide();
    co_await window->show();
}

QCoro::Task<void> hackFixWindowsTextInputWritabilityAfterWindowsHello() {
    return hackFixWindowsTextInputWritabilityAfterWindowsHello(appWindow());
}

}  // namespace kelvaro
