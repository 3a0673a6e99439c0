#pragma once
// Orchestrators that only hold a stored vault's description and stay locked: what the vault
// list holds until the device environment's orchestrator factory is installed.

#include "business_logic/business_state/vault_list/vault_orchestrator_interfaces.h"

namespace kelvaro {

class LockedVaultOrchestratorFactory final : public VaultOrchestratorFactory {
public:
    std::shared_ptr<PersoVaultOrchestratorInterface> createPersoVaultOrchestrator(
        const PersoVaultPublicDescription& description) override;
    std::shared_ptr<ProVaultOrchestratorInterface> createProVaultOrchestrator(
        const ProVaultPublicDescription& description) override;
    void startSilentProVaultRefresh(const std::shared_ptr<ProVaultOrchestratorInterface>& orchestrator) override;
};

}  // namespace kelvaro
