#include "gui/shell/qt_app_window.h"

#include <QEvent>
#include <QWindowStateChangeEvent>

namespace kelvaro {

// Not a child of the window: the window is owned elsewhere and this object by its shared_ptr.
QtAppWindow::QtAppWindow(QWidget* window) : _window(window) {
    if (_window) _window->installEventFilter(this);
}

QCoro::Task<void> QtAppWindow::show() {
    if (_window) {
        if (_window->isMinimized()) _window->setWindowState(_window->windowState() & ~Qt::WindowMinimized);
        _window->show();
        _window->raise();
    }
    co_return;
}

QCoro::Task<void> QtAppWindow::focus() {
    if (_window) _window->activateWindow();
    co_return;
}

QCoro::Task<void> QtAppWindow::hide() {
    if (_window) _window->hide();
    co_return;
}

QCoro::Task<bool> QtAppWindow::isMinimized() {
    co_return _window && _window->isMinimized();
}

void QtAppWindow::addListener(std::function<void(WindowEvent)> listener) {
    _listeners.push_back(std::move(listener));
}

bool QtAppWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _window) return false;
    switch (event->type()) {
        case QEvent::WindowActivate:
        // A window shown again (from the tray, or by a link) is in front of the user even when
        // the system does not give it the focus.
        case QEvent::Show:
            _notify(WindowEvent::focus);
            break;
        case QEvent::WindowDeactivate:
            _notify(WindowEvent::blur);
            break;
        case QEvent::WindowStateChange: {
            const auto* change = static_cast<QWindowStateChangeEvent*>(event);
            const bool wasMinimized = change->oldState() & Qt::WindowMinimized;
            const bool minimized = _window->windowState() & Qt::WindowMinimized;
            if (minimized && !wasMinimized) _notify(WindowEvent::minimize);
            if (!minimized && wasMinimized) _notify(WindowEvent::restore);
            break;
        }
        // A close request sent to the tray ends as a hide: the tray may take the request
        // before this filter hears it.
        case QEvent::Close:
        case QEvent::Hide:
            _notify(WindowEvent::close);
            break;
        default:
            break;
    }
    return false;
}

void QtAppWindow::_notify(WindowEvent event) {
    const auto listeners = _listeners;  // a listener may add another
    for (const auto& listener : listeners) listener(event);
}

}  // namespace kelvaro
