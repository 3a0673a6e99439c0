#pragma once
// Small answers of the pro server that only its client reads.

#include "business_logic/external_models/browser_extension/browser_setup_preferences.h"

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

}  // namespace kelvaro
