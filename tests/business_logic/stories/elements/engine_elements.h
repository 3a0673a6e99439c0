#pragma once
// What a test reaches the element operations of either engine's vault through, so that one
// test body serves both.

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

}  // namespace kelvaro::testing
