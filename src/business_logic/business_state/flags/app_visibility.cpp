/*
 * Feeds window events into one visibility flag and offers a hide-and-show cycle of the window.
 * Starting sets the flag to visible, then a detached task corrects it with the window's minimised
 * state, while a listener follows later events.
 */
#include "business_logic/business_state/flags/app_visibility.h"

#include "foundation/async.h"

#include <QString>

#include <utility>

namespace kelvaro {

void AppVisibilityListener::start(std::shared_ptr<AppWindow> window) {
    _isAppVisibleNotifier.setValue(true);
    if (!window) return;
    detach(_readMinimized(window, _owned, &_isAppVisibleNotifier), QStringLiteral("appVisibilityListener.start"));
    Observable<bool>* isAppVisibleNotifier = &_isAppVisibleNotifier;
    // Captures the shared owner and a raw pointer rather than this, so it may run after this
    // object is gone. With the reference constructor the owner is null, and the caller must keep
    // the value alive.
    window->addListener([owned = _owned, isAppVisibleNotifier](WindowEvent event) {
        switch (event) {
            case WindowEvent::focus:
                isAppVisibleNotifier->setValue(true);
                break;
            case WindowEvent::minimize:
            case WindowEvent::close:
                isAppVisibleNotifier->setValue(false);
                break;
            // Restore changes nothing by itself; the flag turns true again with the focus event.
            case WindowEvent::blur:
            case WindowEvent::restore:
                break;
        }
    });
}

QCoro::Task<void> AppVisibilityListener::_readMinimized(std::shared_ptr<AppWindow> window,
                                                        std::shared_ptr<Observable<bool>> owned,
                                                        Observable<bool>* isAppVisibleNotifier) {
    const bool minimized = co_await window->isMinimized();
    isAppVisibleNotifier->setValue(!minimized);
}

QCoro::Task<void> hackFixWindowsTextInputWritabilityAfterWindowsHello(std::shared_ptr<AppWindow> window) {
    if (!window) co_return;
    co_await window->hide();
    co_await window->show();
}

}  // namespace kelvaro
