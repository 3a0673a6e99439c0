#pragma once
// The program keeps running in the notification area when its window is closed, so browser
// extensions and links still reach it. Closing the window hides it only while a tray icon is
// actually shown: where none can be (no notification area), closing the window quits the
// program as the tray's "Quit" does, so it never runs on out of reach.

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QMenu;

namespace kelvaro {

class WindowGeometryStore;

// The notification-area icon as the service uses it (tests use a fake).
class TrayIcon {
public:
    enum class Activation { click, contextMenu, other };

    virtual ~TrayIcon() = default;
    virtual void setIcon(const QIcon& icon) = 0;
    virtual void setToolTip(const QString& toolTip) = 0;
    virtual void setContextMenu(QMenu* menu) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // Shown in a system tray that exists.
    virtual bool isShown() const = 0;
    virtual void setActivationHandler(std::function<void(Activation)> handler) = 0;
};

// The system's tray icon.
std::unique_ptr<TrayIcon> createSystemTrayIcon();

class SystemTrayService final : public QObject {
public:
    inline static const QString kStoryName = QStringLiteral("SystemTrayService.initSystemTrayOnDesktop");

    struct Options {
        std::function<std::unique_ptr<TrayIcon>()> createTrayIcon = createSystemTrayIcon;
        // Ends the program (after the window is destroyed).
        std::function<void()> quitApplication;
        // Where the window's size and position are saved when it is hidden or the program quits.
        std::shared_ptr<WindowGeometryStore> geometry;
        QIcon icon;
    };

    SystemTrayService(QWidget* window, Options options);
    ~SystemTrayService() override;

    // Listens to the window's close requests, creates the icon, its menu (one item, "Quit" in
    // the interface language of this first call) and its click handler. A failure is reported
    // and skips the later steps. Runs once; later calls do nothing.
    QCoro::Task<void> initSystemTrayOnDesktop();

    // Hides the window (it stays alive, with its pages as they were).
    void onWindowClose();
    // Shows the window again, without taking the focus.
    void onTrayClick();
    // The menu's "Quit": saves the window's place, closes the window for good and ends the program.
    void quit();
    // Stops listening to the window and removes the icon.
    void dispose();

    TrayIcon* trayIcon() const { return _trayIcon.get(); }
    QMenu* menu() const { return _menu.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _saveGeometry();

    QPointer<QWidget> _window;
    Options _options;
    bool _started = false;
    bool _listening = false;
    std::unique_ptr<TrayIcon> _trayIcon;
    std::unique_ptr<QMenu> _menu;
};

}  // namespace kelvaro
