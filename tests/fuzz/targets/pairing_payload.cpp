// The payload a new device receives when it is paired.
#include "business_logic/external_models/perso_server/device_pairing_data_to_transfer.h"
#include "fuzz/fuzz_target.h"
#include "foundation/json_io.h"

using namespace kelvaro;

KELVARO_FUZZ_TARGET(pairing_payload) {
    try {
        (void)DevicePairingDataToTransfer::fromJsonString(fuzz::asText(data, size));
    } catch (const JsonFormatError&) {
    }
    return 0;
}
