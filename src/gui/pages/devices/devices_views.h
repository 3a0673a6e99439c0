#pragma once
// The vault screen's devices tab, personal and pro: the explanation, the single-device warning,
// the device tiles with their menus, and the floating add button.

#include "gui/l10n/retranslate.h"
#include "gui/pages/devices/perso_devices_view_model.h"
#include "gui/pages/devices/pro_devices_view_model.h"

#include <QMenu>

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kelvaro {

class AdviceTile;
class TimerHandle;
class TimerFactory;

// One device: its icon, its name (with " (current)" on this device), small lines under it and,
// where the device may be acted on, a menu button.
class DeviceTile : public QWidget {
    Q_OBJECT
public:
    QLabel* nameLabel() const { return _name; }
    std::vector<QLabel*> lines() const { return _lines; }
    // Null when the device has no menu.
    QToolButton* menuButton() const { return _menu; }

protected:
    DeviceTile(const QString& name, bool current, const std::vector<QString>& lines, bool warnLines, bool withMenu,
               QWidget* parent);

private:
    QLabel* _name;
    std::vector<QLabel*> _lines;
    QToolButton* _menu = nullptr;
};

// A device of a personal vault: added on, last active and app version, or "Missing status" in
// amber; every device but this one has the revoke menu.
class PersoDeviceTile final : public DeviceTile {
    Q_OBJECT
public:
    PersoDeviceTile(const PersoDeviceRow& row, QWidget* parent = nullptr);
};

// A device of a pro account: type, OS, app version and added on; every device has the menu.
class ProDeviceTile final : public DeviceTile {
    Q_OBJECT
public:
    ProDeviceTile(const ProDeviceRow& row, QWidget* parent = nullptr);
};

// What both device lists share around their tiles.
class DeviceListFrame : public QWidget {
    Q_OBJECT
public:
    QLabel* explanation() const { return _explanation; }
    AdviceTile* warning() const { return _warning; }
    bool warningShown() const { return !_warningBox->isHidden(); }
    QToolButton* addButton() const { return _add; }
    const std::vector<DeviceTile*>& tiles() const { return _tiles; }
    // The last menu a tile opened, while it is open.
    QMenu* openMenu() const { return _menu; }

protected:
    DeviceListFrame(TextFn explanation, TextFn warning, std::function<void()> onAdd, QWidget* parent);
    void resizeEvent(QResizeEvent* event) override;
    void clearTiles();
    void addTile(DeviceTile* tile);
    QWidget* listArea() const { return _listArea; }
    QVBoxLayout* listColumn() const { return _listColumn; }
    QMenu* newMenu();

    QLabel* _explanation;
    AdviceTile* _warning;
    QWidget* _warningBox;
    QWidget* _listArea;
    QVBoxLayout* _listColumn;
    QToolButton* _add;
    std::vector<DeviceTile*> _tiles;
    QPointer<QMenu> _menu;
};

class PersoDeviceListView final : public DeviceListFrame {
    Q_OBJECT
public:
    // The tiles' elapsed times are recomputed every minute on the timers.
    PersoDeviceListView(PersoDevicesViewModel::Dependencies dependencies, TimerFactory& timers,
                        QWidget* parent = nullptr);
    ~PersoDeviceListView() override;
    PersoDevicesViewModel& viewModel() { return *_viewModel; }
    void openTileMenu(std::int64_t deviceIndex, QPoint globalPos);

private:
    void _render();

    PersoDevicesViewModel* _viewModel;
    std::unique_ptr<TimerHandle> _minute;
};

class ProDeviceListView final : public DeviceListFrame {
    Q_OBJECT
public:
    explicit ProDeviceListView(ProDevicesViewModel::Dependencies dependencies, QWidget* parent = nullptr);
    ProDevicesViewModel& viewModel() { return *_viewModel; }
    QWidget* loader() const { return _loader; }
    QWidget* failure() const { return _failure; }
    QPushButton* retryButton() const { return _retry; }
    void openTileMenu(const QString& deviceId, QPoint globalPos);

private:
    void _render();

    ProDevicesViewModel* _viewModel;
    QWidget* _loader;
    QWidget* _failure;
    QPushButton* _retry;
};

}  // namespace kelvaro
