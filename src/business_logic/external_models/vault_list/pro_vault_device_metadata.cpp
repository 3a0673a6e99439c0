/*
 * Turns the device record to and from its JSON form and into a text for display. Reading prefers
 * "osNameAndVersion" to "osVersion", and writing fills both with the same text, so a record
 * written here gives the same OS text back by either key.
 */
#include "business_logic/external_models/vault_list/pro_vault_device_metadata.h"

#include "foundation/json_io.h"
#include "foundation/record_support.h"

namespace kelvaro {

ProVaultDeviceMetadata ProVaultDeviceMetadata::fromJson(const boost::json::object& o) {
    ProVaultDeviceMetadata m;
    // Assigned in each case, so the member's default of msi does not survive reading.
    m.installType = installTypeFromJson(json::readOptString(o, "installType"));
    m.deviceName = json::readString(o, "deviceName");
    // With only "osVersion" present its text is taken; with both present "osVersion" is ignored,
    // even if they differ.
    if (auto os = json::readOptString(o, "osNameAndVersion"))
        m.osNameAndVersion = *os;
    else
        m.osNameAndVersion = json::readOptString(o, "osVersion").value_or(QString());
    m.appVersion = json::readString(o, "appVersion");
    return m;
}

boost::json::object ProVaultDeviceMetadata::toJson() const {
    json::object o;
    o["deviceName"] = json::stringValue(deviceName);
    o["osNameAndVersion"] = json::stringValue(osNameAndVersion);
    o["osVersion"] = json::stringValue(osNameAndVersion);
    o["appVersion"] = json::stringValue(appVersion);
    o["installType"] = json::stringValue(toName(installType));
    return o;
}

QString ProVaultDeviceMetadata::toString() const {
    return records::TextForm(QStringLiteral("ProVaultDeviceMetadata"))
        .field("deviceName", deviceName)
        .field("osNameAndVersion", osNameAndVersion)
        .field("appVersion", appVersion)
        .raw("installType", kelvaro::toString(installType))
        .done();
}

}  // namespace kelvaro
