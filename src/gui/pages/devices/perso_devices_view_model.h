#pragma once
// The synchronised devices of an open personal vault, without widgets: one row per device of
// the vault with its server status (or none), this device marked and without revocation, the
// warning of a vault held by a single device, and the revocation of another device.

#include "business_logic/business_to_ui_model/devices/device_states.h"
#include "business_logic/stories/session/session_stories.h"
#include "foundation/date_time.h"
#include "foundation/observable.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

// The device menu's one entry.
enum class PersoDeviceAction { revoke };
// "PersoDeviceAction.revoke"
QString toString(PersoDeviceAction action);

struct PersoDeviceRow {
    std::shared_ptr<const PersoDeviceState> device;
    bool current = false;
    // The three status lines; none when the server gave no status for the device.
    struct Status {
        QString addedOn;
        QString lastActive;
        QString appVersion;
        bool operator==(const Status&) const = default;
    };
    std::optional<Status> status;
    bool operator==(const PersoDeviceRow&) const = default;
};

struct PersoDevicesState {
    bool warning = false;
    std::vector<PersoDeviceRow> rows;
    bool operator==(const PersoDevicesState&) const = default;
};

class PersoDevicesViewModel final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        // Required.
        Observable<PersoDeviceList>* devices = nullptr;
        Observable<std::vector<DeviceStatus>>* statuses = nullptr;
        Observable<bool>* needsMoreDevices = nullptr;
        std::function<bool(std::int64_t deviceIndex)> isCurrentDevice;
        std::function<DateTime()> now;
        std::function<QCoro::Task<void>(std::shared_ptr<const PersoDeviceState>, RevokePersoDeviceCallbacks)>
            storyRevoke;
        // The revocation's question for that device: true only for "Revoke".
        std::function<QCoro::Task<bool>(QString deviceName)> confirmRevoke;
        std::function<void()> openConnectNewDevice;
        std::function<void(QString)> successToast;
        std::function<void(QString)> errorToast;
        // What the observables above live in.
        std::shared_ptr<void> keepAlive;
    };

    explicit PersoDevicesViewModel(Dependencies dependencies, QObject* parent = nullptr);

    const PersoDevicesState& state() const { return _state; }
    // Recomputes the texts: the elapsed times age, the language may change.
    void refresh();
    void onAddDevice();
    // Asks, then revokes; this device cannot be revoked from here.
    QCoro::Task<void> revoke(std::int64_t deviceIndex);

signals:
    void changed();

private:
    Dependencies _d;
    PersoDevicesState _state;
    std::vector<Subscription> _subscriptions;
};

}  // namespace kelvaro
