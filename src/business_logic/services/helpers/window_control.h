#pragma once
// Bringing the application window to the user, through the desktop integration.

#include <qcoro/qcorotask.h>

#include <memory>

namespace kelvaro {

// The window control of the desktop integration (tests use a fake).
class WindowControl {
public:
    virtual ~WindowControl() = default;
    virtual QCoro::Task<void> show() = 0;
    virtual QCoro::Task<void> focus() = 0;
};

// Shows the window, then gives it focus: used when a link or a browser-extension request
// needs the user.
QCoro::Task<void> focusAppWindow(std::shared_ptr<WindowControl> window);

}  // namespace kelvaro
