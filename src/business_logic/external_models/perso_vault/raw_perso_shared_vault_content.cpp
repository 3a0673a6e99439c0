/*
 * Converts a shared vault's content between JSON and the in-memory holder. Reading hands the event
 * list and the queue to perso_event_json and takes the id counter itself; writing produces the
 * same three members, so what toJson gives has the members that fromJson looks for.
 */
#include "business_logic/external_models/perso_vault/raw_perso_shared_vault_content.h"

#include "business_logic/external_models/events/shared_event_texts.h"
#include "business_logic/external_models/perso_vault/perso_event_json.h"
#include "foundation/json_io.h"

namespace kelvaro {

RawPersoSharedVaultContent RawPersoSharedVaultContent::fromJson(const boost::json::object& o) {
    RawPersoSharedVaultContent content;
    // Stays in scope until the return, so it spans both event reads; it has to come before them.
    const SharedEventTexts sharing;
    content.eventList = perso_event_json::readEventList(o);
    content.eventQueue = perso_event_json::readEventQueue(o);
    // Absent means no id made yet; a present null is a damaged document, not "absent".
    content.lastElementIndex = o.contains("lastElementIndex") ? json::readStrictInt(o, "lastElementIndex") : -1;
    return content;
}

boost::json::object RawPersoSharedVaultContent::toJson() const {
    json::object o;
    o["eventList"] = EventListSerializer::toJson(eventList);
    json::array queue;
    queue.reserve(eventQueue.size());
    for (const auto& event : eventQueue) queue.push_back(KelvaroEvent::toJsonSafe(event));
    o["eventQueue"] = std::move(queue);
    o["lastElementIndex"] = lastElementIndex;
    return o;
}

}  // namespace kelvaro
