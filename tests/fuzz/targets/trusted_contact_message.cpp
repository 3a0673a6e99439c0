// A message from a trusted contact, as the server hands it over.
#include "business_logic/external_models/perso_server/trusted_contact_message.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/json_input.h"

using namespace kelvaro;

KELVARO_FUZZ_TARGET(trusted_contact_message) {
    const auto object = fuzz::jsonObjectOf(fuzz::asText(data, size));
    if (!object) return 0;
    std::optional<TrustedContactMessage> message;
    try {
        message = trustedContactMessageFromJson(*object);
    } catch (const JsonFormatError&) {
        return 0;
    }
    // Stands outside the try on purpose: a message accepted once must be readable from its own
    // JSON, so a JsonFormatError here escapes and counts as a finding.
    const TrustedContactMessage reread = trustedContactMessageFromJson(toJson(*message));
    KELVARO_FUZZ_CHECK(reread == *message);
    (void)toString(*message);
    return 0;
}
