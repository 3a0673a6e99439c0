/*
 * Reads the numbered list and the queue of events out of a content object, and writes both back as
 * the start of one. Reading works on a parsed tree, while writing appends text to the caller's
 * string, with a tree for one event at a time.
 */
#include "business_logic/external_models/perso_vault/perso_event_json.h"

#include "foundation/json_io.h"

#include <charconv>

namespace kelvaro::perso_event_json {

IndexedEventList readEventList(const boost::json::object& o) {
    const json::value* list = o.if_contains("eventList");
    // Only a missing member gives an empty list; a JSON null counts as present and goes on to
    // json::asObject.
    if (list == nullptr) return {};
    return EventListSerializer::fromJson(json::asObject(*list, "eventList"));
}

std::vector<KelvaroEvent> readEventQueue(const boost::json::object& o) {
    std::vector<KelvaroEvent> queue;
    const json::value* value = o.if_contains("eventQueue");
    if (value == nullptr) return queue;
    const json::array& items = json::asArray(*value, "eventQueue");
    queue.reserve(items.size());
    for (const auto& item : items) queue.push_back(KelvaroEvent::fromJsonSafe(json::asObject(item, "eventQueue")));
    return queue;
}

// An empty list and queue append {"eventList":{},"eventQueue":[] and the caller adds its further
// members, each after a comma, and the closing brace.
void writeEventsOpening(std::string& out, const IndexedEventList& list, const std::vector<KelvaroEvent>& queue) {
    out += "{\"eventList\":{";
    bool first = true;
    for (const auto& [index, event] : list) {
        if (!first) out += ',';
        first = false;
        char buf[24];
        const auto res = std::to_chars(buf, buf + sizeof buf, index);
        out += '"';
        out.append(buf, res.ptr);
        out += "\":";
        out += json::write(KelvaroEvent::toJsonSafe(event));
    }
    out += "},\"eventQueue\":[";
    // Set again because the queue's first event takes no comma, whatever the list wrote.
    first = true;
    for (const auto& event : queue) {
        if (!first) out += ',';
        first = false;
        out += json::write(KelvaroEvent::toJsonSafe(event));
    }
    out += ']';
}

}  // namespace kelvaro::perso_event_json
