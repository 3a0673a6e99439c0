#pragma once
// One device in the pro server's list of the user's devices.

#include "business_logic/external_models/server_records/install_type.h"
#include "foundation/date_time.h"

#include <boost/json/fwd.hpp>

#include <QString>

namespace kelvaro {

struct ProAuthorizedDevice {
    QString deviceName;
    QString deviceId;
    DateTime createdAt;  // when the device was authorised
    QString deviceType;  // empty when the server gives none
    QString osFamily;
    QString osNameAndVersion;
    InstallType installType = InstallType::msi;
    QString appVersion;

    // Older servers send only "deviceType" (taken as the OS family when "osFamily" is
    // missing) and "osVersion" (taken when "osNameAndVersion" is missing).
    static ProAuthorizedDevice fromMap(const boost::json::object& json);
    QString toString() const;
};

}  // namespace kelvaro
