#pragma once
// Whether browser extensions must be set up in the safe mode, as the administrator of a
// professional vault or the user decided.

#include <boost/json/fwd.hpp>

#include <QString>

namespace kelvaro {

struct BrowserSetupPreferences {
    bool adminForceSafeBrowserSetup = false;
    bool userUseSafeBrowserSetup = false;

    // Both false: the value whenever the preferences cannot be obtained.
    static BrowserSetupPreferences unknown() { return {}; }

    // Each key a JSON boolean; missing or null reads as false. Throws JsonFormatError.
    static BrowserSetupPreferences fromJson(const boost::json::object& json);

    bool operator==(const BrowserSetupPreferences& other) const = default;
    QString toString() const;
};

}  // namespace kelvaro
