/*
 * Builds both roots over one shared registry, with no vault open and the counter at 0, and
 * publishes through them; the counter wraps, so it cannot overflow.
 */
#include "business_logic/business_state/state_roots/state_roots.h"

namespace kelvaro {

StateRoots::StateRoots(std::shared_ptr<CascadeStateNotifier> registry)
    : currentVault(std::nullopt, registry), vaultStateUpdateCounter(0, registry) {}

void StateRoots::setCurrentVault(std::int64_t index, bool isPro) {
    currentVault.setValue(CurrentVault{index, isPro});
}

void StateRoots::vaultStateDidUpdate() {
    const int v = vaultStateUpdateCounter.value();
    vaultStateUpdateCounter.setValue(v <= 100 ? v + 1 : 0);
}

}  // namespace kelvaro
