// The settings file, read as the settings store reads it: a damaged end is cut off, and
// what remains must be an object.
#include "business_logic/platform_and_web_services/files/json_repair.h"
#include "fuzz/fuzz_target.h"
#include "foundation/json_io.h"

using namespace kelvaro;

KELVARO_FUZZ_TARGET(settings) {
    const std::string_view text = fuzz::asText(data, size);
    const RepairedJson parsed = parseJsonWithRepair(text);
    if (!parsed.value) return 0;
    if (!parsed.repaired) KELVARO_FUZZ_CHECK(json::deepEqual(*parsed.value, json::parse(text)));
    json::object map;
    try {
        map = json::asObject(*parsed.value, "<settings>");
    } catch (const JsonFormatError&) {
        return 0;
    }
    // The store writes the whole map back after every change.
    const std::string written = json::write(map);
    const RepairedJson reread = parseJsonWithRepair(written);
    // "{}" is a short text, which the store reads as the empty map without parsing it.
    if (map.empty()) {
        KELVARO_FUZZ_CHECK(!reread.value && !reread.repaired);
        return 0;
    }
    KELVARO_FUZZ_CHECK(reread.value && !reread.repaired);
    KELVARO_FUZZ_CHECK(json::deepEqual(*reread.value, map));
    return 0;
}
