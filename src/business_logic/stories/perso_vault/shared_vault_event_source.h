#pragma once
// What the personal vault's fold reads of each of its personal shared vaults: the shared
// vault's events, accepted ones by index and then its own queue. The shared vault
// orchestrators implement it.

#include "business_logic/external_models/events/kelvaro_event.h"

#include <vector>

namespace kelvaro {

class SharedVaultEventSource {
public:
    virtual ~SharedVaultEventSource() = default;
    virtual std::vector<KelvaroEvent> allSharedVaultEvents() const = 0;
};

}  // namespace kelvaro
