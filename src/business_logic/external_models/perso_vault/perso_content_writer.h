#pragma once
// Vault events written straight to JSON text, byte for byte as json::write writes their
// KelvaroEvent::toJsonSafe trees, without building a tree per event.

#include "business_logic/external_models/events/event_variant.h"
#include "foundation/json_text_writer.h"

namespace kelvaro::perso_content {

void writeEvent(json::TextWriter& w, const KelvaroEvent& event);

}  // namespace kelvaro::perso_content
