#pragma once
// What the list states read of the vault orchestrators beyond what VaultServices offers. Each
// device environment fills its own from its vault list; tests fill their own. A function left
// empty behaves as a vault that cannot answer (a locked vault, no count, no sync id).

#include "business_logic/business_state/state_roots/current_vault.h"
#include "business_logic/business_state/vault_state/perso_vault_state.h"
#include "business_logic/business_state/vault_state/pro_vault_state.h"
#include "business_logic/business_to_ui_model/vault_services.h"
#include "foundation/observable.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

struct ListStateServices {
    // The pro vault's state when it is unlocked; null when locked or unknown.
    std::function<std::shared_ptr<const ProVaultStateUnlocked>(std::int64_t vaultIndex)> unlockedProVaultState;
    // The personal orchestrator's state, locked or unlocked, as it publishes it; null when unknown.
    std::function<std::shared_ptr<Observable<PersoVaultState>>(std::int64_t vaultIndex)> persoVaultState;
    // How many internet accounts of the vault use the password (the orchestrator's count).
    std::function<int(const CurrentVault& vault, const QString& password)> passwordOccurrencesCount;
    // The synchronisation id of the personal vault's loaded raw content; none when not loaded.
    std::function<std::optional<QString>(std::int64_t vaultIndex)> persoVaultSyncId;
};

// The unlocked state of the current vault: at most one of the two is set.
struct CurrentUnlockedState {
    std::shared_ptr<const PersoVaultStateUnlocked> perso;
    std::shared_ptr<const ProVaultStateUnlocked> pro;

    bool isUnlocked() const { return perso || pro; }
    // Calls f with the unlocked state, whichever kind it is; gives fallback when none is.
    template <class F, class T>
    T visit(F&& f, T fallback) const {
        if (pro) return f(*pro);
        if (perso) return f(*perso);
        return fallback;
    }
};

// Reads the state of the given current vault (personal states through VaultServices).
CurrentUnlockedState readUnlockedState(const std::optional<CurrentVault>& vault, const VaultServices& vaultServices,
                                       const ListStateServices& listServices);

}  // namespace kelvaro
