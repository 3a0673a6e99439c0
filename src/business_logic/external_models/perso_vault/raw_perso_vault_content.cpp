#include "business_logic/external_models/perso_vault/raw_perso_vault_content.h"

#include "business_logic/external_models/perso_vault/perso_event_json.h"
#include "foundation/json_io.h"

#include <boost/json/monotonic_resource.hpp>

namespace kelvaro {

RawPersoVaultContent RawPersoVaultContent::fromJsonString(std::string_view text) {
    // Everything read is copied out of the document, which dies with this resource.
    boost::json::monotonic_resource resource;
    const json::value root = perso_event_json::parseDocument(text, &resource);
    const json::object& o = json::asObject(root);
    RawPersoVaultContent content;
    content.eventList = perso_event_json::readEventList(o);
    content.eventQueue = perso_event_json::readEventQueue(o);
    if (const json::value* meta = o.if_contains("metadata"))
        content.metadata = PersoVaultMetadata::fromJson(json::asObject(*meta, "metadata"));
    return content;
}

std::string RawPersoVaultContent::toJsonString() const {
    std::string out;
    // A rough size per event spares most of the regrowth of a text of megabytes.
    out.reserve(256 + (eventList.size() + eventQueue.size()) * 192);
    perso_event_json::writeEventsOpening(out, eventList, eventQueue);
    out += ",\"metadata\":";
    out += json::write(metadata.toJson());
    out += '}';
    return out;
}

}  // namespace kelvaro
