#pragma once
// An event read straight from its text, as our writer writes it: without building its JSON
// object first, which costs most of the opening of a large vault.

#include "business_logic/external_models/events/event_variant.h"
#include "foundation/json_plain_scan.h"

namespace kelvaro {

// Whether the object at the cursor has each of its members a string, a null, an integer or a
// list of strings, each key once, its kind known and its fields readable: then `read` is the
// event that KelvaroEvent::fromJsonSafe gives for that object and the cursor is past it.
// False otherwise (`read` and the cursor anywhere), nothing reported: the object is for the
// parser and fromJsonSafe.
bool readPlainEvent(json::plain::Cursor& at, KelvaroEvent& read);

}  // namespace kelvaro
