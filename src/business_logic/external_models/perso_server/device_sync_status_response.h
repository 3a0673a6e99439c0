#pragma once
// The synchronisation status of one device of a personal vault, as the server records it.

#include "foundation/date_time.h"

#include <boost/json/fwd.hpp>

#include <QString>

#include <cstdint>
#include <vector>

namespace kelvaro {

struct DeviceSyncStatusResponse {
    std::int64_t deviceIndex = 0;
    QString appVersion;
    std::int64_t lastEventIndex = 0;
    std::vector<std::int64_t> missingEventIndices;
    DateTime createdAt;
    DateTime activeAt;

    // Integers must be JSON integers; dates must parse.
    static DeviceSyncStatusResponse fromMap(const boost::json::object& json);
};

}  // namespace kelvaro
