#pragma once
// The authorisation of this device by its company, and the revocation of a device.

#include "business_logic/external_models/server_records/install_type.h"
#include "business_logic/external_models/server_records/server_answer_enums.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <optional>

namespace kelvaro {

// Operations of the pro server client (KelvaroProApi).
class KelvaroProApiDeviceAuthorization {
public:
    QCoro::Task<DeviceAccessRequestResult> requestDeviceAccess(QString deviceName, QString devicePublicKey,
                                                               QString deviceType, InstallType installType,
                                                               QString osNameAndVersion);
    QCoro::Task<void> checkDevice(QString deviceValidationCode);
    QCoro::Task<void> revokeAnyDeviceWhithFullAuthentication(QString deviceToDelete);
    // The response is given only by the second, signed request.
    QCoro::Task<void> selfRevokeDeviceWhithoutFullAuthentication(
        QString deviceToDelete, std::optional<QString> deviceChallengeResponse = std::nullopt);

protected:
    KelvaroProApiDeviceAuthorization() = default;
    ~KelvaroProApiDeviceAuthorization() = default;

private:
    QCoro::Task<void> _selfRevokeDevice(QString deviceToDelete, std::optional<QString> deviceChallengeResponse);
};

}  // namespace kelvaro
