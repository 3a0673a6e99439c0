#pragma once
// The company's list of this user's devices, and the description of this device it keeps.

#include "business_logic/external_models/pro_server/pro_authorized_device.h"
#include "business_logic/external_models/server_records/install_type.h"

#include <boost/json/object.hpp>

#include <qcoro/qcorotask.h>

#include <QString>

#include <vector>

namespace kelvaro {

// Operations of the pro server client (KelvaroProApi).
class KelvaroProApiAuthorizedDevices {
public:
    inline static const QString kUpdateDeviceMetadataTag =
        QStringLiteral("KelvaroProApiAuthentication.updateDeviceMetadata");

    QCoro::Task<std::vector<ProAuthorizedDevice>> getAuthorizedDevices();
    QCoro::Task<void> renameDevice(QString deviceId, QString newName);
    // Fails only with ProDeviceRevokedException; any other failure is reported.
    QCoro::Task<void> updateDeviceMetadata(QString deviceName, QString deviceType, InstallType installType,
                                           QString osNameAndVersion);

protected:
    KelvaroProApiAuthorizedDevices() = default;
    ~KelvaroProApiAuthorizedDevices() = default;

private:
    QCoro::Task<void> _updateDeviceMetadataRequests(boost::json::object body);
};

}  // namespace kelvaro
