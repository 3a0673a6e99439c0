/*
 * Builds one device's status from a JSON object, field by field. A reader that throws ends the
 * whole read, so the caller gets either a complete record or an exception, not a half-filled one.
 */
#include "business_logic/external_models/perso_server/device_sync_status_response.h"

#include "business_logic/external_models/server_records/record_json.h"
#include "foundation/json_io.h"

namespace kelvaro {

DeviceSyncStatusResponse DeviceSyncStatusResponse::fromMap(const boost::json::object& o) {
    DeviceSyncStatusResponse r;
    r.deviceIndex = json::readStrictInt(o, "deviceIndex");
    r.appVersion = json::readString(o, "appVersion");
    r.lastEventIndex = json::readStrictInt(o, "lastEventIndex");
    r.missingEventIndices = records::readStrictIntList(o, "missingEventIndices");
    r.createdAt = records::readDate(o, "createdAt");
    r.activeAt = records::readDate(o, "activeAt");
    return r;
}

}  // namespace kelvaro
