#pragma once
// Small answers of the pro server that only its client reads.

#include <boost/json/fwd.hpp>

#include <QString>

#include <cstdint>
#include <optional>

namespace kelvaro {

// The answer of the first upload of a pro vault ("add-new-data").
struct AddProVaultDataResult {
    QString lastUpdatedAt;
    bool allowedOffline = false;
    std::optional<std::int64_t> defaultAutolockDelay;  // seconds
    std::optional<std::int64_t> maxAutolockDelay;      // seconds

    bool operator==(const AddProVaultDataResult&) const = default;
};

// Whether the browser extensions must be set up in the safe mode: forced by the company's
// administrator, or chosen by the user.
struct BrowserSetupPreferences {
    bool adminForceSafeBrowserSetup = false;
    bool userUseSafeBrowserSetup = false;

    // Both flags null or absent read as false.
    static BrowserSetupPreferences fromJson(const boost::json::object& json);
    bool operator==(const BrowserSetupPreferences&) const = default;
};

}  // namespace kelvaro
