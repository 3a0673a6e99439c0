#pragma once
// Reading and writing of the event parts shared by the personal vault and personal shared
// vault contents. Internal to these two records.

#include "business_logic/external_models/perso_vault/event_list_serializer.h"

#include <boost/json/fwd.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace kelvaro::perso_event_json {

// "eventList": absent gives an empty list; present, it must be an object.
IndexedEventList readEventList(const boost::json::object& o);
// "eventQueue": absent gives an empty queue; present, an array of objects, each read by the
// safe reader.
std::vector<KelvaroEvent> readEventQueue(const boost::json::object& o);

// Appends {"eventList":{...},"eventQueue":[...] (the object left open), writing each event
// as it goes rather than building the whole document first.
void writeEventsOpening(std::string& out, const IndexedEventList& list, const std::vector<KelvaroEvent>& queue);

}  // namespace kelvaro::perso_event_json
