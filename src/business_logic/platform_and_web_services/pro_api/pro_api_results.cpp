/*
 * Builds the browser set-up preferences from a JSON object, with false standing in for an absent
 * flag.
 */
#include "business_logic/platform_and_web_services/pro_api/pro_api_results.h"

#include "foundation/json_io.h"

namespace kelvaro {

BrowserSetupPreferences BrowserSetupPreferences::fromJson(const boost::json::object& json) {
    // Values are positional: admin's first, then the user's.
    return BrowserSetupPreferences{json::readOptBool(json, "adminForceSafeBrowserSetup").value_or(false),
                                   json::readOptBool(json, "userUseSafeBrowserSetup").value_or(false)};
}

}  // namespace kelvaro
