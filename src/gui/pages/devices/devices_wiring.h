#pragma once
// The devices tab and the pairing page over one device: its device states and stories, the
// window's navigator, dialogs and toasts.

#include "foundation/clock.h"
#include "gui/frame/window_services.h"
#include "gui/pages/devices/pro_devices_view_model.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QWidget;

namespace kelvaro {

class ConnectNewDeviceScreen;
class DeviceEnvironment;
class PersoDeviceListView;
class ProDeviceListView;

struct DevicesServices {
    std::shared_ptr<DeviceEnvironment> environment;
    // The minute that ages the tiles' "last active" times.
    TimerFactory* timers = &qtTimerFactory();
    // The window the pages show in: its navigator, dialogs and toasts.
    WindowServices window;
};

PersoDeviceListView* makePersoDeviceListView(const DevicesServices& services, QWidget* parent = nullptr);
ProDeviceListView* makeProDeviceListView(const DevicesServices& services, QWidget* parent = nullptr);
ConnectNewDeviceScreen* makeConnectNewDeviceScreen(std::shared_ptr<DeviceEnvironment> environment,
                                                   WindowServices window);

// The questions of these pages, in the window's dialog layer: true (or a name) only on the
// confirming button.
QCoro::Task<bool> confirmPersoRevocation(WindowServices window, QString deviceName);
QCoro::Task<bool> confirmProRevocation(WindowServices window, ProRevokeQuestion question);
QCoro::Task<std::optional<QString>> askDeviceName(WindowServices window, QString currentName);
QCoro::Task<bool> confirmPairingCancellation(WindowServices window);

}  // namespace kelvaro
