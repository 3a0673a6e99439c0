#pragma once
// The numbered event list of a personal vault or personal shared vault: events keyed by
// the index the personal server gave them, iterated in ascending index.

#include "business_logic/external_models/events/kelvaro_event.h"

#include <boost/json/fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

namespace kelvaro {

using IndexedEventList = std::map<std::int64_t, KelvaroEvent>;

struct EventListSerializer {
    // Keys are the indexes in decimal, in ascending order; events through the safe writer.
    static boost::json::object toJson(const IndexedEventList& events);
    // Never fails as a whole: an entry whose value is not an object or whose key is not a
    // decimal integer is skipped and reported with its key only (events hold secrets); an
    // unreadable event becomes an unknown event. A later key naming the same index ("07"
    // after "7") replaces the earlier entry.
    static IndexedEventList fromJson(const boost::json::object& json);

    // The decimal text of an int64 with an optional sign, else none.
    static std::optional<std::int64_t> parseIndex(std::string_view key);
};

}  // namespace kelvaro
