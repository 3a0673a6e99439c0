#include "business_logic/stories/elements/element_operations.h"

#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_wiring.h"

#include <stdexcept>

namespace kelvaro {

std::shared_ptr<ElementOperations> elementOperationsOf(const DeviceEnvironment& environment, CurrentVault vault) {
    // Each kind of vault has its own entries in the vault list: the one place that looks at it.
    if (vault.isPro) {
        std::shared_ptr<ElementOperations> found = proVaultElements(environment, vault.index);
        if (!found) throw std::logic_error("no orchestrator for the current pro vault");
        return found;
    }
    const auto personal = environment.personalVault(vault.index);
    if (!personal) throw std::logic_error("no orchestrator for the current personal vault");
    // Shares the orchestrator's ownership: the operations live as long as their vault.
    return std::shared_ptr<ElementOperations>(personal, &personal->elements());
}

}  // namespace kelvaro
