#include "business_logic/business_state/state_roots/state_roots.h"

#include <stdexcept>

namespace kelvaro {

StateRoots::StateRoots(std::shared_ptr<CascadeRegistry> registry)
    : currentVault(std::nullopt, registry), vaultStateUpdateCounter(0, registry) {}

void StateRoots::setCurrentVault(std::int64_t index, bool isPro) {
    currentVault.setValue(CurrentVault{index, isPro});
}

void StateRoots::vaultStateDidUpdate() {
    const int v = vaultStateUpdateCounter.value();
    vaultStateUpdateCounter.setValue(v <= 100 ? v + 1 : 0);
}

namespace {
StateRoots* gProductionRoots = nullptr;
}

StateRoots& stateRoots() {
    if (!gProductionRoots) throw std::logic_error("the state roots are read before the device environment exists");
    return *gProductionRoots;
}

void installProductionStateRoots(StateRoots* roots) {
    gProductionRoots = roots;
}

CascadeValueNotifier<std::optional<CurrentVault>>& currentVault() {
    return stateRoots().currentVault;
}
void setCurrentVault(std::int64_t index, bool isPro) {
    stateRoots().setCurrentVault(index, isPro);
}
CascadeValueNotifier<int>& vaultStateUpdateCounter() {
    return stateRoots().vaultStateUpdateCounter;
}
void vaultStateDidUpdate() {
    stateRoots().vaultStateDidUpdate();
}

}  // namespace kelvaro
