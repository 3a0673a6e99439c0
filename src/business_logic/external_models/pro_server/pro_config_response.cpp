/*
 * Reads a configuration answer from its JSON object into a plain record.
 */
#include "business_logic/external_models/pro_server/pro_config_response.h"

#include "foundation/json_io.h"

namespace kelvaro {

ProConfigResponse ProConfigResponse::fromJson(const boost::json::object& o) {
    ProConfigResponse r;
    r.bankName = json::readString(o, "bankName");
    r.newUrl = json::readOptString(o, "newUrl");
    // A flag sent as false and one not sent end up the same here, unlike newUrl, which keeps its
    // absence.
    r.preventUpdatePopup = json::readOptBool(o, "preventUpdatePopup").value_or(false);
    return r;
}

}  // namespace kelvaro
