#pragma once
// The navigator and the toasts of one program's window. The composition makes one per program
// before its pages (which exist before the frame that shows them) and the frame fills it in; code
// that holds no widget keeps a copy of it and reaches the window through it when it acts. Two
// programs in one process never reach each other's window.

#include "gui/notifications/kelvaro_notifications.h"

#include <memory>

class QWidget;

namespace kelvaro {

class Navigator;
class Page;
class ToastOverlay;

class WindowServices {
public:
    // A window not built yet: no navigator, toasts dropped.
    WindowServices();

    // Filled by the frame; both go with it.
    void attach(Navigator* navigator, ToastOverlay* toasts) const;

    // Null before the frame is built and after it went.
    Navigator* navigator() const;
    KelvaroNotifications toasts() const;

    // Pushes the page; without a navigator the page is deleted.
    void push(Page* page) const;
    void pop() const;
    void popToRoot() const;

    bool operator==(const WindowServices& other) const { return _slot == other._slot; }

private:
    struct Slot;
    std::shared_ptr<Slot> _slot;
};

// The services of the window that shows the widget (its frame's); a window not built yet when the
// widget is in none.
WindowServices windowServicesOf(const QWidget* widget);

}  // namespace kelvaro
