#pragma once
// What the pro server was last told about this device. No value equality: the vault
// list entries hold it through a shared pointer and compare the pointers.

#include "business_logic/external_models/server_records/install_type.h"

#include <boost/json/fwd.hpp>

#include <QString>

namespace kelvaro {

struct ProVaultDeviceMetadata {
    QString deviceName;
    QString osNameAndVersion;
    QString appVersion;
    InstallType installType = InstallType::msi;

    // "osNameAndVersion", else "osVersion", else the empty text; "installType" null or
    // missing reads as store.
    static ProVaultDeviceMetadata fromJson(const boost::json::object& json);
    // The OS text is written twice, under "osNameAndVersion" and "osVersion", for readers
    // that know only the older key.
    boost::json::object toJson() const;
    QString toString() const;
};

}  // namespace kelvaro
