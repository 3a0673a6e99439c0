/*
 * Builds one device record from the server's JSON object and renders such a record as text. Two
 * members have an older name to fall back on, and the older one is required only once the newer
 * name has yielded nothing.
 */
#include "business_logic/external_models/pro_server/pro_authorized_device.h"

#include "business_logic/external_models/server_records/record_json.h"
#include "foundation/json_io.h"
#include "foundation/record_support.h"

namespace kelvaro {

ProAuthorizedDevice ProAuthorizedDevice::fromMap(const boost::json::object& o) {
    ProAuthorizedDevice d;
    d.deviceName = json::readString(o, "deviceName");
    d.deviceId = json::readString(o, "deviceId");
    d.createdAt = records::readDate(o, "createdAt");
    d.deviceType = json::readOptString(o, "deviceType").value_or(QString());
    // With "osFamily" given, "deviceType" may be absent. Without it the same member becomes
    // required, and a "deviceType" of "X" then fills both deviceType and osFamily.
    if (auto family = json::readOptString(o, "osFamily"))
        d.osFamily = *family;
    else
        d.osFamily = json::readString(o, "deviceType");
    if (auto os = json::readOptString(o, "osNameAndVersion"))
        d.osNameAndVersion = *os;
    else
        d.osNameAndVersion = json::readString(o, "osVersion");
    // The optional goes in as it is: what an absent value means is decided by installTypeFromJson.
    d.installType = installTypeFromJson(json::readOptString(o, "installType"));
    d.appVersion = json::readString(o, "appVersion");
    return d;
}

QString ProAuthorizedDevice::toString() const {
    return records::TextForm(QStringLiteral("ProAuthorizedDevice"))
        .field("deviceName", deviceName)
        .field("deviceId", deviceId)
        .field("createdAt", createdAt)
        .field("deviceType", deviceType)
        .field("osFamily", osFamily)
        .field("osNameAndVersion", osNameAndVersion)
        .raw("installType", kelvaro::toString(installType))
        .field("appVersion", appVersion)
        .done();
}

}  // namespace kelvaro
