#pragma once
// The decrypted content of one personal shared vault as this device keeps it: a mutable
// holder owned by the shared vault's orchestrator.

#include "business_logic/external_models/events/event_variant.h"
#include "business_logic/external_models/perso_vault/event_list_serializer.h"

#include <boost/json/fwd.hpp>

#include <cstdint>
#include <vector>

namespace kelvaro {

class RawPersoSharedVaultContent {
public:
    RawPersoSharedVaultContent() = default;  // the virgin content
    RawPersoSharedVaultContent(RawPersoSharedVaultContent&&) noexcept = default;
    RawPersoSharedVaultContent& operator=(RawPersoSharedVaultContent&&) noexcept = default;
    RawPersoSharedVaultContent(const RawPersoSharedVaultContent&) = delete;
    RawPersoSharedVaultContent& operator=(const RawPersoSharedVaultContent&) = delete;

    IndexedEventList eventList;
    std::vector<KelvaroEvent> eventQueue;
    // The last number used in element ids made here; the next id increments it in place.
    std::int64_t lastElementIndex = -1;

    static RawPersoSharedVaultContent virgin() { return RawPersoSharedVaultContent(); }

    // "eventList" and "eventQueue" as for a personal vault; "lastElementIndex" missing gives
    // -1, otherwise it must be a JSON integer (no truncation): null fails the read.
    static RawPersoSharedVaultContent fromJson(const boost::json::object& json);
    // {"eventList", "eventQueue", "lastElementIndex"}; the caller encodes it.
    boost::json::object toJson() const;
};

}  // namespace kelvaro
