/*
 * Keeps the program alive in the notification area while its window is hidden. Initialisation puts
 * an event filter on the window, then builds the icon, its menu and its click handler. From then
 * on a close event either hides the window or, with no icon shown, ends the program. Both ways
 * out, the menu's item and that close, save the geometry first, then dispose of the icon and
 * filter, and quit last.
 */
#include "gui/shell/system_tray_service.h"

#include "gui/l10n/retranslate.h"

#include "foundation/async.h"
#include "foundation/error_reporting.h"
#include "gui/shell/shell_texts.h"
#include "gui/shell/window_geometry.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QSystemTrayIcon>

#include <stdexcept>

namespace kelvaro {

namespace {

class QtTrayIcon final : public TrayIcon {
public:
    QtTrayIcon() {
        QObject::connect(&_icon, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
            if (!_handler) return;
            switch (reason) {
                case QSystemTrayIcon::Trigger:
                    _handler(Activation::click);
                    break;
                case QSystemTrayIcon::Context:
                    _handler(Activation::contextMenu);
                    break;
                default:
                    _handler(Activation::other);
                    break;
            }
        });
    }

    void setIcon(const QIcon& icon) override { _icon.setIcon(icon); }
    void setToolTip(const QString& toolTip) override { _icon.setToolTip(toolTip); }
    void setContextMenu(QMenu* menu) override { _icon.setContextMenu(menu); }
    void show() override {
        // QSystemTrayIcon::show() reports no failure, so a missing tray becomes an exception here,
        // which makes initSystemTrayOnDesktop() skip the menu and the click handler.
        if (!QSystemTrayIcon::isSystemTrayAvailable()) throw std::runtime_error("No system tray");
        _icon.show();
    }
    void hide() override { _icon.hide(); }
    // isVisible() stays true after show() even without a tray, so the tray's presence is checked
    // too.
    bool isShown() const override { return QSystemTrayIcon::isSystemTrayAvailable() && _icon.isVisible(); }
    void setActivationHandler(std::function<void(Activation)> handler) override { _handler = std::move(handler); }

private:
    QSystemTrayIcon _icon;
    std::function<void(Activation)> _handler;
};

}  // namespace

std::unique_ptr<TrayIcon> createSystemTrayIcon() {
    return std::make_unique<QtTrayIcon>();
}

SystemTrayService::SystemTrayService(QWidget* window, Options options) : _window(window), _options(std::move(options)) {
    // With this default in place, the callers below need no test for an empty function.
    if (!_options.quitApplication) _options.quitApplication = [] { QCoreApplication::quit(); };
}

SystemTrayService::~SystemTrayService() {
    dispose();
}

QCoro::Task<void> SystemTrayService::initSystemTrayOnDesktop() {
    if (_started) co_return;
    // Set before the work, so a first call that fails is not repeated either.
    _started = true;
    std::exception_ptr failure;
    try {
        if (!_window) throw std::logic_error("No application window");
        // Installed before the icon is made: should the icon fail, close events still reach
        // eventFilter(), which then ends the program.
        _window->installEventFilter(this);
        _listening = true;

        if (!_options.createTrayIcon) throw std::logic_error("No tray icon");
        _trayIcon = _options.createTrayIcon();
        _trayIcon->setIcon(_options.icon);
        _trayIcon->setToolTip(shell_texts::appName());
        _trayIcon->show();

        // The label follows the interface's language, as the pages do.
        _menu = std::make_unique<QMenu>();
        QAction* quitAction = _menu->addAction(shell_texts::quit());
        retranslate(_menu.get(), [quitAction] { quitAction->setText(shell_texts::quit()); });
        connect(quitAction, &QAction::triggered, this, &SystemTrayService::quit);
        _trayIcon->setContextMenu(_menu.get());

        // The system opens the context menu on a right click by itself.
        _trayIcon->setActivationHandler([this](TrayIcon::Activation activation) {
            if (activation == TrayIcon::Activation::click) onTrayClick();
        });
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) reportException(kStoryName, failure);
}

bool SystemTrayService::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _window || event->type() != QEvent::Close) return false;
    if (_trayIcon && _trayIcon->isShown()) {
        // Saved before hiding, since _saveGeometry() writes nothing for a hidden window. Returning
        // true with the event ignored keeps Qt from closing it.
        _saveGeometry();
        event->ignore();
        onWindowClose();
        return true;
    }
    // No notification area holds a "Quit": the window's close is the only way out, so it quits
    // as the tray's item does, rather than leave an unlocked program running out of reach.
    _saveGeometry();
    // dispose() also takes this filter off, so a further close event goes straight to the window;
    // returning false lets the present one through.
    dispose();
    _options.quitApplication();
    return false;
}

void SystemTrayService::onWindowClose() {
    if (_window) _window->hide();
}

void SystemTrayService::onTrayClick() {
    if (!_window) return;
    // Only the minimised flag is cleared, so a window that was maximised comes back maximised.
    if (_window->isMinimized()) _window->setWindowState(_window->windowState() & ~Qt::WindowMinimized);
    _window->show();
}

void SystemTrayService::quit() {
    _saveGeometry();
    // Must come before close(): with the filter still on and the icon shown, the close event would
    // only hide the window.
    dispose();
    if (_window) _window->close();
    _options.quitApplication();
}

// Can run more than once, as the destructor calls it again after quit(): each part first checks,
// or does not mind, that it is already undone. The icon goes before the menu it points to.
void SystemTrayService::dispose() {
    if (_listening && _window) _window->removeEventFilter(this);
    _listening = false;
    if (_trayIcon) _trayIcon->hide();
    _trayIcon.reset();
    _menu.reset();
}

void SystemTrayService::_saveGeometry() {
    // A window hidden by its close event was already saved at that moment.
    if (!_window || !_options.geometry || !_window->isVisible()) return;
    detach(_options.geometry->write(geometryOf(*_window)), QStringLiteral("SystemTrayService.saveWindowGeometry"));
}

}  // namespace kelvaro
