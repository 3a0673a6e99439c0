#pragma once
// The window manager over any top-level QWidget: show, focus, hide, whether minimised, and
// the window's events for the visibility listener.

#include "business_logic/business_state/flags/app_visibility.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace kelvaro {

class QtAppWindow final : public QObject, public AppWindow {
public:
    explicit QtAppWindow(QWidget* window);

    QCoro::Task<void> show() override;
    QCoro::Task<void> focus() override;
    QCoro::Task<void> hide() override;
    QCoro::Task<bool> isMinimized() override;
    void addListener(std::function<void(WindowEvent)> listener) override;

    QWidget* widget() const { return _window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _notify(WindowEvent event);

    QPointer<QWidget> _window;
    std::vector<std::function<void(WindowEvent)>> _listeners;
};

}  // namespace kelvaro
