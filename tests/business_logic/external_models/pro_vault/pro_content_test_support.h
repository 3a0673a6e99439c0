/*
 * Turns JSON text into documents and events, and documents back into compact text, so that tests
 * can compare content as strings.
 */
#pragma once
// Small helpers of the professional content tests: documents and events from JSON text.

#include "business_logic/external_models/events/event_variant.h"
#include "foundation/json_io.h"

#include <string>
#include <string_view>
#include <vector>

namespace kelvaro::testing {

// The text must hold a JSON object at its top level, since the parsed value goes through asObject.
inline boost::json::object doc(std::string_view text) {
    return json::asObject(json::parse(text));
}

inline std::string bytes(const boost::json::object& object) {
    return json::write(boost::json::value(object));
}

inline std::string bytes(const boost::json::value& value) {
    return json::write(value);
}

inline KelvaroEvent ev(std::string_view text) {
    return KelvaroEvent::fromJson(doc(text));
}

// Keeps the given order, which matters because a queue is folded from front to back.
inline std::vector<KelvaroEvent> events(std::initializer_list<std::string_view> texts) {
    std::vector<KelvaroEvent> list;
    for (auto text : texts) list.push_back(ev(text));
    return list;
}

// Keys come in the order the object stores them, so key placement can be checked.
inline std::vector<std::string> keysOf(const boost::json::object& object) {
    std::vector<std::string> keys;
    for (const auto& entry : object) keys.emplace_back(entry.key());
    return keys;
}

}  // namespace kelvaro::testing
