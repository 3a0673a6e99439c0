#pragma once
// Reading and writing the numbered event list of a personal vault or personal shared vault.

#include "business_logic/external_models/perso_vault/indexed_event_list.h"

#include <boost/json/fwd.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

namespace kelvaro {

struct EventListSerializer {
    // Keys are the indexes in decimal, in ascending order; events through the safe writer.
    static boost::json::object toJson(const IndexedEventList& events);
    // Never fails as a whole: an entry whose value is not an object or whose key is not a
    // decimal integer is skipped and reported with its key only (events hold secrets), as a
    // decode failure (decode_failures.h); an unreadable event becomes an unknown event. A later
    // key naming the same index ("07" after "7") replaces the earlier entry.
    static IndexedEventList fromJson(const boost::json::object& json);
    // One entry, as fromJson reads it.
    static void readEntry(IndexedEventList& events, std::string_view key, const boost::json::value& value);

    // The decimal text of an int64 with an optional sign, else none.
    static std::optional<std::int64_t> parseIndex(std::string_view key);
};

}  // namespace kelvaro
