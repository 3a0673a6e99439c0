#pragma once
// The devices authorised on a pro account, without widgets: loading, failure with a retry, or
// the list with this device marked; the single-device warning; renaming and revoking any
// device (this one included), and the set-up address a new device enrols with.

#include "business_logic/business_to_ui_model/devices/device_states.h"
#include "business_logic/stories/session/session_stories.h"
#include "foundation/observable.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

// The tile menu's entries, in their order.
enum class ProDeviceAction { edit, revoke };
// "ProDeviceAction.edit"
QString toString(ProDeviceAction action);

struct ProDeviceRow {
    ProAuthorizedDevice device;
    bool current = false;
    QString type;
    QString os;
    QString appVersion;
    QString addedOn;
    bool operator==(const ProDeviceRow& other) const {
        return device.deviceId == other.device.deviceId && device.deviceName == other.device.deviceName &&
               current == other.current && type == other.type && os == other.os && appVersion == other.appVersion &&
               addedOn == other.addedOn;
    }
};

enum class ProDevicesBody { loading, error, list };

struct ProDevicesState {
    ProDevicesBody body = ProDevicesBody::loading;
    bool warning = false;
    std::vector<ProDeviceRow> rows;
    bool operator==(const ProDevicesState&) const = default;
};

// What the revocation's question shows for a device.
struct ProRevokeQuestion {
    QString deviceName;
    bool thisDevice = false;
    bool onlyDevice = false;
    bool operator==(const ProRevokeQuestion&) const = default;
};

class ProDevicesViewModel final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        // Required.
        Observable<ProDevicesResult>* devices = nullptr;
        Observable<bool>* needsMoreDevices = nullptr;
        std::function<bool(const QString& deviceId)> isCurrentDevice;
        std::function<QCoro::Task<void>()> fetchDevices;
        std::function<QCoro::Task<void>(ProAuthorizedDevice, RevokeProDeviceCallbacks)> storyRevoke;
        std::function<QCoro::Task<void>(ProAuthorizedDevice, QString, EditProDeviceNameCallbacks)> storyRename;
        // The new name, none on "Cancel".
        std::function<QCoro::Task<std::optional<QString>>(QString currentName)> askName;
        std::function<QCoro::Task<bool>(ProRevokeQuestion)> confirmRevoke;
        // Shows the address a new device enrols with.
        std::function<void()> showSetupUrl;
        // This device was revoked: back to the vault list.
        std::function<void()> backToVaultList;
        std::function<void(QString)> successToast;
        std::function<void(QString)> errorToast;
        std::shared_ptr<void> keepAlive;
    };

    explicit ProDevicesViewModel(Dependencies dependencies, QObject* parent = nullptr);

    const ProDevicesState& state() const { return _state; }
    void refresh();
    void onAddDevice();
    QCoro::Task<void> retry();
    QCoro::Task<void> runAction(ProDeviceAction action, QString deviceId);

signals:
    void changed();

private:
    QCoro::Task<void> _rename(ProAuthorizedDevice device);
    QCoro::Task<void> _revoke(ProAuthorizedDevice device, bool onlyDevice);

    Dependencies _d;
    ProDevicesState _state;
    std::vector<Subscription> _subscriptions;
};

}  // namespace kelvaro
