#pragma once
// JSON readers shared by the exchanged records, on top of foundation/json_io.

#include "foundation/date_time.h"

#include <boost/json/fwd.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

namespace kelvaro::records {

// A required ISO 8601 text parsed as a date-time; JsonFormatError otherwise.
DateTime readDate(const boost::json::object& o, std::string_view key);
// A required array whose every element is a JSON integer.
std::vector<std::int64_t> readStrictIntList(const boost::json::object& o, std::string_view key);

}  // namespace kelvaro::records
