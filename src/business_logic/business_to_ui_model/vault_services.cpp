#include "business_logic/business_to_ui_model/vault_services.h"

#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"

namespace kelvaro {

std::shared_ptr<VaultServices> vaultServices() {
    static const auto instance = [] {
        auto services = std::make_shared<VaultServices>();
        services->proPublicDescription = [](std::int64_t vaultIndex) -> std::optional<ProVaultPublicDescription> {
            const auto orchestrator = proVault(vaultIndex);
            if (!orchestrator) return std::nullopt;
            return orchestrator->publicDescription();
        };
        return services;
    }();
    return instance;
}

}  // namespace kelvaro
