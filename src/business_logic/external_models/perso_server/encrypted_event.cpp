/*
 * Writes outgoing events to JSON and reads the server's numbered events back. Text answers are
 * parsed, then read as an object whose entries each go through the single-event reader.
 */
#include "business_logic/external_models/perso_server/encrypted_event.h"

#include "business_logic/external_models/server_records/record_json.h"
#include "foundation/json_io.h"

namespace kelvaro {

boost::json::object EncryptedEventQueueItem::toJson() const {
    json::object o;
    o["tempId"] = tempId;
    o["encryptedData"] = json::stringValue(encryptedData);
    return o;
}

boost::json::object EncryptedEvent::toJson() const {
    json::object o;
    o["eventIndex"] = eventIndex;
    o["encryptedData"] = json::stringValue(encryptedData);
    return o;
}

ServerEventResponse ServerEventResponse::fromMap(const boost::json::object& o) {
    ServerEventResponse r;
    r.eventIndex = json::readStrictInt(o, "eventIndex");
    r.encryptedData = json::readString(o, "encryptedData");
    // Called only for its check: the date is read and dropped, so an unreadable one still fails
    // the event.
    records::readDate(o, "createdAt");
    return r;
}

PersoVaultEventsResponse PersoVaultEventsResponse::fromMap(const boost::json::object& o) {
    PersoVaultEventsResponse r;
    // Events keep the order of the server's array; nothing here sorts them by index or removes
    // duplicates.
    for (const auto& e : json::readArray(o, "events"))
        r.events.push_back(ServerEventResponse::fromMap(json::asObject(e, "events")));
    r.otherDevicesMissingEventIds = records::readStrictIntList(o, "otherDevicesMissingEventIds");
    return r;
}

PersoVaultEventsResponse PersoVaultEventsResponse::fromJson(std::string_view text) {
    return fromMap(json::asObject(json::parse(text)));
}

}  // namespace kelvaro
