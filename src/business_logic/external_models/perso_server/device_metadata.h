#pragma once
// This computer's description, built once by the platform services.

#include "business_logic/external_models/server_records/install_type.h"

#include <QString>

namespace kelvaro {

struct DeviceMetadata {
    QString osFamily;
    QString osNameAndVersion;
    QString deviceType;
    QString deviceName;  // the name the "addDevice" event takes
    InstallType installType = InstallType::msi;

    // What is used when the platform gives nothing.
    static DeviceMetadata fallback() {
        return DeviceMetadata{QStringLiteral("windows"), QStringLiteral("Windows version ???"), QStringLiteral("PC"),
                              QStringLiteral("Unknown PC"), InstallType::msi};
    }
};

}  // namespace kelvaro
