/*
 * Swallows mouse, key, shortcut, wheel, touch and context menu events for one widget tree through
 * a filter on the whole application, and keeps the keyboard focus it took from that tree to give
 * back afterwards.
 */
#include "gui/frame/input_blocker.h"

#include <QApplication>
#include <QEvent>

namespace kelvaro {

InputBlocker::InputBlocker(QWidget* blocked, QObject* parent) : QObject(parent), _blocked(blocked) {}

InputBlocker::~InputBlocker() { setActive(false); }

void InputBlocker::setActive(bool active) {
    if (active == _active) return;
    _active = active;
    if (active) {
        qApp->installEventFilter(this);
        // Keys go to the focus widget: take the focus away from what is blocked.
        if (auto* focus = QApplication::focusWidget(); focus && _blocked && _blocked->isAncestorOf(focus)) {
            _focusBefore = focus;
            focus->clearFocus();
        }
    } else {
        qApp->removeEventFilter(this);
        // A widget that was hidden during the block gets no focus back, nor does a deleted one,
        // whose QPointer reads null.
        if (_focusBefore && _focusBefore->isVisible()) _focusBefore->setFocus(Qt::OtherFocusReason);
        _focusBefore.clear();
    }
}

bool InputBlocker::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
        break;
    default:
        return false;
    }
    // Objects that are not widgets, such as the native window, pass; the event is judged again
    // when it reaches a widget.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !_blocked) return false;
    return widget == _blocked || _blocked->isAncestorOf(widget);
}

}  // namespace kelvaro
