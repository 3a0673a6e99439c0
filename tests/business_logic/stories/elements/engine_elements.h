#pragma once
// What a test reaches the element operations and the full synchronisation of either engine's
// vault through, so that one test body serves both.

#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"

namespace kelvaro::testing {

inline ElementOperations& elementsOf(const PersoVaultOrchestrator& vault) {
    return vault.elements();
}
inline ElementOperations& elementsOf(ProVaultOrchestrator& vault) {
    return vault;
}
inline const ElementOperations& elementsOf(const ProVaultOrchestrator& vault) {
    return vault;
}

// The vault, its contacts and its shared vaults synchronised; the failures met are left out.
inline QCoro::Task<void> synchroniseAll(PersoVaultOrchestrator& vault) {
    co_await vault.synchro().launchFullSynchro();
}
inline QCoro::Task<void> synchroniseAll(ProVaultOrchestrator& vault) {
    return vault.launchFullSynchro();
}

}  // namespace kelvaro::testing
