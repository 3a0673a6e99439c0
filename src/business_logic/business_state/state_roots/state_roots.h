#pragma once
// The two central cascade roots: which vault is open, and a counter bumped whenever any
// vault's state changes. Every derived value that screens read hangs from them.

#include "business_logic/business_state/state_roots/current_vault.h"
#include "foundation/cascade_value_notifier.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace kelvaro {

class StateRoots {
public:
    // One per device environment, over that device's registry.
    explicit StateRoots(std::shared_ptr<CascadeRegistry> registry);
    StateRoots(const StateRoots&) = delete;
    StateRoots& operator=(const StateRoots&) = delete;

    // None while no vault is open.
    CascadeValueNotifier<std::optional<CurrentVault>> currentVault;
    // Its value means nothing: it only has to change so that the dependants are recomputed.
    CascadeValueNotifier<int> vaultStateUpdateCounter;

    void setCurrentVault(std::int64_t index, bool isPro);
    // 0, 1, ..., 101, 0, ...: every call is a change. Takes no argument so it can be a listener.
    void vaultStateDidUpdate();
};

// The roots of the program's own device environment, for the screens. The environment installs
// them when it is built (and removes them when destroyed); reading them before that is a
// programming error (std::logic_error). Engine code receives its roots instead.
StateRoots& stateRoots();
void installProductionStateRoots(StateRoots* roots);

CascadeValueNotifier<std::optional<CurrentVault>>& currentVault();
void setCurrentVault(std::int64_t index, bool isPro);
CascadeValueNotifier<int>& vaultStateUpdateCounter();
void vaultStateDidUpdate();

}  // namespace kelvaro
