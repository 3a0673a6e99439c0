/*
 * Turns a JSON object into the two safe-setup flags and renders them as text. A flag that is
 * absent counts as off, so an empty object gives the same value as unknown().
 */
#include "business_logic/external_models/browser_extension/browser_setup_preferences.h"

#include "foundation/json_io.h"

namespace kelvaro {

BrowserSetupPreferences BrowserSetupPreferences::fromJson(const boost::json::object& json) {
    BrowserSetupPreferences preferences;
    preferences.adminForceSafeBrowserSetup = json::readOptBool(json, "adminForceSafeBrowserSetup").value_or(false);
    preferences.userUseSafeBrowserSetup = json::readOptBool(json, "userUseSafeBrowserSetup").value_or(false);
    return preferences;
}

QString BrowserSetupPreferences::toString() const {
    // One arg call fills both places: %1 takes the administrator's flag, %2 the user's.
    return QStringLiteral("BrowserSetupPreferences(adminForceSafeBrowserSetup: %1, userUseSafeBrowserSetup: %2)")
        .arg(adminForceSafeBrowserSetup ? "true" : "false", userUseSafeBrowserSetup ? "true" : "false");
}

}  // namespace kelvaro
