/*
 * Gives code that has no widget a shared handle on one window's navigator and toasts. Copies point
 * to the same slot, so what attach stores through one copy is seen by the others, and attach can
 * be const because only the slot changes. The slot's QPointers turn null when their objects are
 * destroyed, and the navigation calls check for that.
 */
#include "gui/frame/window_services.h"

#include "gui/frame/app.h"
#include "gui/frame/navigator.h"
#include "gui/notifications/toast_overlay.h"

#include <QPointer>

namespace kelvaro {

struct WindowServices::Slot {
    QPointer<Navigator> navigator;
    QPointer<ToastOverlay> toasts;
};

WindowServices::WindowServices() : _slot(std::make_shared<Slot>()) {}

void WindowServices::attach(Navigator* navigator, ToastOverlay* toasts) const {
    _slot->navigator = navigator;
    _slot->toasts = toasts;
}

Navigator* WindowServices::navigator() const {
    return _slot->navigator;
}

KelvaroNotifications WindowServices::toasts() const {
    return KelvaroNotifications(_slot->toasts);
}

void WindowServices::push(Page* page) const {
    if (auto* n = navigator())
        n->push(page);
    else
        delete page;
}

void WindowServices::pop() const {
    if (auto* n = navigator()) n->pop();
}

void WindowServices::popToRoot() const {
    if (auto* n = navigator()) n->popToRoot();
}

WindowServices windowServicesOf(const QWidget* widget) {
    // The walk starts at the widget itself, so passing the App finds its own services.
    for (auto* w = widget; w; w = w->parentWidget())
        if (auto* app = qobject_cast<const App*>(w)) return app->windowServices();
    // This has a new slot of its own, so it compares unequal to any other window's services.
    return {};
}

}  // namespace kelvaro
