#include "business_logic/business_to_ui_model/vault_services.h"

namespace kelvaro {

namespace {
std::shared_ptr<VaultServices>& productionSlot() {
    static std::shared_ptr<VaultServices> slot;
    return slot;
}
}  // namespace

std::shared_ptr<VaultServices> vaultServices() {
    auto& slot = productionSlot();
    // Before the environment exists every vault answers as one that cannot.
    if (!slot) slot = std::make_shared<VaultServices>();
    return slot;
}

void installProductionVaultServices(std::shared_ptr<VaultServices> services) {
    productionSlot() = std::move(services);
}

}  // namespace kelvaro
