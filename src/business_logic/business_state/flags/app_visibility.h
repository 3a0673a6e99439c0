#pragma once
// Whether the application window is visible, followed through the window manager of the
// desktop integration, and the hide-and-show that makes text fields writable again after a
// Windows Hello prompt.

#include "business_logic/services/helpers/window_control.h"
#include "foundation/observable.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace kelvaro {

enum class WindowEvent { focus, blur, minimize, restore, close };

// The application window as the window manager offers it.
class AppWindow : public WindowControl {
public:
    virtual QCoro::Task<void> hide() = 0;
    virtual QCoro::Task<bool> isMinimized() = 0;
    // The listener hears every window event from now on, for the life of the window.
    virtual void addListener(std::function<void(WindowEvent)> listener) = 0;
};

class AppVisibilityListener {
public:
    explicit AppVisibilityListener(Observable<bool>& isAppVisibleNotifier)
        : _isAppVisibleNotifier(isAppVisibleNotifier) {}
    // Keeps the value alive for the window's listener, which may outlive this object.
    explicit AppVisibilityListener(std::shared_ptr<Observable<bool>> isAppVisibleNotifier)
        : _owned(isAppVisibleNotifier), _isAppVisibleNotifier(*isAppVisibleNotifier) {}

    // Visible at once; then not visible when the window manager says the window is minimised;
    // then focus makes it visible, and minimise or close not visible. Called once, by the
    // start-up runner.
    void start(std::shared_ptr<AppWindow> window);

private:
    static QCoro::Task<void> _readMinimized(std::shared_ptr<AppWindow> window, std::shared_ptr<Observable<bool>> owned,
                                            Observable<bool>* isAppVisibleNotifier);

    std::shared_ptr<Observable<bool>> _owned;
    Observable<bool>& _isAppVisibleNotifier;
};

// Hides the window, then shows it again. Does nothing without a window.
QCoro::Task<void> hackFixWindowsTextInputWritabilityAfterWindowsHello(std::shared_ptr<AppWindow> window);

}  // namespace kelvaro
