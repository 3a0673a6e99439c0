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
    // Tests build their own over a registry of their own; the program uses stateRoots().
    explicit StateRoots(std::shared_ptr<CascadeRegistry> registry = cascadeRegistry());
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

// The process-wide roots, created at first use.
StateRoots& stateRoots();

CascadeValueNotifier<std::optional<CurrentVault>>& currentVault();
void setCurrentVault(std::int64_t index, bool isPro);
CascadeValueNotifier<int>& vaultStateUpdateCounter();
void vaultStateDidUpdate();

}  // namespace kelvaro
