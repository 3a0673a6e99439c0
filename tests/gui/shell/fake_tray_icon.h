#pragma once
// A tray icon that records what the tray service does with it.

#include "gui/shell/system_tray_service.h"

namespace kelvaro::testing {

struct TrayRecord {
    bool shown = false;
    bool inSystemTray = true;  // whether the system has a tray to show it in
    QString toolTip;
    QMenu* menu = nullptr;
    std::function<void(TrayIcon::Activation)> handler;
};

class FakeTrayIcon final : public TrayIcon {
public:
    explicit FakeTrayIcon(TrayRecord* record) : _record(record) {}
    void setIcon(const QIcon&) override {}
    void setToolTip(const QString& toolTip) override { _record->toolTip = toolTip; }
    void setContextMenu(QMenu* menu) override { _record->menu = menu; }
    void show() override { _record->shown = true; }
    void hide() override { _record->shown = false; }
    bool isShown() const override { return _record->shown && _record->inSystemTray; }
    void setActivationHandler(std::function<void(Activation)> handler) override { _record->handler = std::move(handler); }

private:
    TrayRecord* _record;
};

}  // namespace kelvaro::testing
