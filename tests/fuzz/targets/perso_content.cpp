// The decrypted personal vault content (its event list, queue and metadata).
#include "business_logic/external_models/perso_vault/raw_perso_vault_content.h"
#include "fuzz/fuzz_target.h"
#include "foundation/json_io.h"

using namespace kelvaro;

KELVARO_FUZZ_TARGET(perso_content) {
    std::string written;
    try {
        written = RawPersoVaultContent::fromJsonString(fuzz::asText(data, size)).toJsonString();
    } catch (const JsonFormatError&) {
        return 0;
    }
    // What is written must read back, and write the same text again.
    const std::string rewritten = RawPersoVaultContent::fromJsonString(written).toJsonString();
    KELVARO_FUZZ_CHECK(rewritten == written);
    return 0;
}
