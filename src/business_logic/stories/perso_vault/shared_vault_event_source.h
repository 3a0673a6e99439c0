#pragma once
// What the personal vault reads of each of its personal shared vaults: the shared vault's
// events, accepted ones by index and then its own queue, for the fold; and what its element
// operations hand it. The shared vault orchestrators implement it.

#include "business_logic/external_models/events/event_variant.h"

#include <qcoro/qcorotask.h>

#include <stdexcept>
#include <vector>

namespace kelvaro {

class SyncScope;

class SharedVaultEventSource {
public:
    virtual ~SharedVaultEventSource() = default;
    virtual std::vector<KelvaroEvent> allSharedVaultEvents() const = 0;

    // A source that only shows a fixed log refuses the two below before changing anything.
    // Appends to the shared vault's own queue.
    virtual void addEvent(KelvaroEvent) { throw std::logic_error("this shared vault takes no event"); }
    // The next inner element id (recipient index, device index, counter), advancing the counter.
    virtual QString nextSharedElementID() { throw std::logic_error("this shared vault makes no element id"); }
    // Synchronises the shared vault inside the caller's hold of the synchronisation lock.
    virtual QCoro::Task<void> synchronizeSharedVault(SyncScope*) {
        co_return;  // the shared vault orchestrators bring their own synchronisation
    }
};

}  // namespace kelvaro
