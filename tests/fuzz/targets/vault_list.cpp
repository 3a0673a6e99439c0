// The vault list file, read as the persistor reads it: a damaged end is cut off first.
#include "business_logic/external_models/vault_list/persistable_vault_list.h"
#include "business_logic/platform_and_web_services/files/json_repair.h"
#include "fuzz/fuzz_target.h"
#include "foundation/json_io.h"

using namespace kelvaro;

KELVARO_FUZZ_TARGET(vault_list) {
    const RepairedJson parsed = parseJsonWithRepair(fuzz::asText(data, size));
    if (!parsed.value || !parsed.value->is_object()) return 0;
    PersistableVaultList list;
    try {
        list = PersistableVaultList::fromJson(parsed.value->as_object());
    } catch (const JsonFormatError&) {
        return 0;
    }
    const std::string written = json::write(list.toJson());
    const RepairedJson reparsed = parseJsonWithRepair(written);
    KELVARO_FUZZ_CHECK(reparsed.value && !reparsed.repaired);
    // Device metadata compare by identity, so the lists are compared through what they write.
    KELVARO_FUZZ_CHECK(json::write(PersistableVaultList::fromJson(json::asObject(*reparsed.value)).toJson()) == written);
    return 0;
}
