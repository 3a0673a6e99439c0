/*
 * Turns a pairing payload into the metadata texts and the indexed events a new device starts from.
 * Text input is parsed and passed to the object reader, which checks the metadata before it
 * touches the events.
 */
#include "business_logic/external_models/perso_server/device_pairing_data_to_transfer.h"

#include "business_logic/external_models/perso_vault/perso_vault_metadata.h"
#include "foundation/json_io.h"

namespace kelvaro {

DevicePairingDataToTransfer DevicePairingDataToTransfer::fromJson(const boost::json::object& payload) {
    const PersoVaultMetadata metadata = PersoVaultMetadata::fromJson(json::readObject(payload, "metadata"));
    // The metadata type allows a missing syncID, so it is tested before the dereference below.
    if (!metadata.syncID) throw JsonFormatError("syncID", "a string");
    DevicePairingDataToTransfer data;
    data.syncID = *metadata.syncID;
    data.syncAuthCode = metadata.syncAuthCode;
    data.syncKey = metadata.syncKey;
    for (const auto& entry : json::readObject(payload, "eventList")) {
        const auto index = EventListSerializer::parseIndex(std::string_view(entry.key().data(), entry.key().size()));
        if (!index) throw JsonFormatError("eventList", "integer keys");
        // If two keys parse to the same index, the later entry replaces the earlier one.
        data.events.insert_or_assign(*index, KelvaroEvent::fromJsonSafe(json::asObject(entry.value(), "eventList")));
    }
    return data;
}

DevicePairingDataToTransfer DevicePairingDataToTransfer::fromJsonString(std::string_view payload) {
    return fromJson(json::asObject(json::parse(payload)));
}

}  // namespace kelvaro
