// One event as stored or sent: the safe reader never throws, and what it gives back writes
// and reads to the same event.
#include "business_logic/external_models/events/event_variant.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/json_input.h"

using namespace kelvaro;

KELVARO_FUZZ_TARGET(event_json) {
    const auto object = fuzz::jsonObjectOf(fuzz::asText(data, size));
    if (!object) return 0;
    const KelvaroEvent event = KelvaroEvent::fromJsonSafe(*object);
    const boost::json::object written = KelvaroEvent::toJsonSafe(event);
    const KelvaroEvent reread = KelvaroEvent::fromJsonSafe(written);
    KELVARO_FUZZ_CHECK(reread == event);
    KELVARO_FUZZ_CHECK(json::deepEqual(KelvaroEvent::toJsonSafe(reread), written));
    // The diagnostic form and the hash walk every field too.
    (void)event.toString();
    KELVARO_FUZZ_CHECK(reread.hash() == event.hash());
    return 0;
}
