#include "business_logic/business_state/flags/app_visibility.h"

#include "foundation/async.h"

#include <QString>

#include <utility>

namespace kelvaro {

void AppVisibilityListener::start(std::shared_ptr<AppWindow> window) {
    _isAppVisible.setValue(true);
    if (!window) return;
    detach(_readMinimized(window, _owned, &_isAppVisible), QStringLiteral("appVisibilityListener.start"));
    Observable<bool>* isAppVisible = &_isAppVisible;
    window->addListener([owned = _owned, isAppVisible](WindowEvent event) {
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
                                                        std::shared_ptr<Observable<bool>> owned,
                                                        Observable<bool>* isAppVisible) {
    const bool minimized = co_await window->isMinimized();
    isAppVisible->setValue(!minimized);
}

QCoro::Task<void> hackFixWindowsTextInputWritabilityAfterWindowsHello(std::shared_ptr<AppWindow> window) {
    if (!window) co_return;
    co_await window->hide();
    co_await window->show();
}

}  // namespace kelvaro
