#pragma once
// An event read straight from its text, as our writer writes it: without building its JSON
// object first, which costs most of the opening of a large vault.

#include "business_logic/external_models/events/event_variant.h"
#include "foundation/json_plain_scan.h"

#include <optional>

namespace kelvaro {

// The event of the object at the cursor when each of its members is a string, a null, an
// integer or a list of strings, each key once, its kind known and its fields readable: then
// the event that KelvaroEvent::fromJsonSafe gives for that object, the cursor past it. None
// otherwise (the cursor anywhere in the object), nothing reported: the object is for the
// parser and fromJsonSafe.
std::optional<KelvaroEvent> readPlainEvent(json::plain::Cursor& at);

}  // namespace kelvaro
