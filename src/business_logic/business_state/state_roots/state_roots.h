#pragma once
// The two central cascade roots of a device: which vault is open, and a counter bumped whenever
// any vault's state changes. Every derived value that screens read hangs from them. Beside them,
// the device's two plain flags of the open vault.

#include "business_logic/business_state/flags/pro_cache_mode.h"
#include "business_logic/business_state/state_roots/current_vault.h"
#include "foundation/cascade_value_notifier.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace kelvaro {

class StateRoots {
public:
    // One per device environment, over that device's registry.
    explicit StateRoots(std::shared_ptr<CascadeStateNotifier> registry);
    StateRoots(const StateRoots&) = delete;
    StateRoots& operator=(const StateRoots&) = delete;

    // None while no vault is open.
    CascadeValueNotifier<std::optional<CurrentVault>> currentVault;
    // Its value means nothing: it only has to change so that the dependants are recomputed.
    CascadeValueNotifier<int> vaultStateUpdateCounter;

    // The pro vault that the vault list should open first: set by the pro set-up once the new
    // vault is in the list. Never cleared; setting the same index again triggers nothing.
    Observable<std::optional<std::int64_t>> initialProVaultIndexNotifier{std::nullopt};
    // Whether the open pro vault runs from its offline cache.
    CacheMode proCacheMode;

    void setCurrentVault(std::int64_t index, bool isPro);
    // 0, 1, ..., 101, 0, ...: every call is a change. Takes no argument so it can be a listener.
    void vaultStateDidUpdate();
    void setInitialProVaultIndex(std::int64_t vaultIndex) { initialProVaultIndexNotifier.setValue(vaultIndex); }
};

}  // namespace kelvaro
