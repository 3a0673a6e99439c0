#include "business_logic/business_to_ui_model/lists/list_state_services.h"

namespace kelvaro {

namespace {
std::shared_ptr<ListStateServices>& productionSlot() {
    static std::shared_ptr<ListStateServices> slot;
    return slot;
}
}  // namespace

std::shared_ptr<ListStateServices> listStateServices() {
    auto& slot = productionSlot();
    if (!slot) slot = std::make_shared<ListStateServices>();
    return slot;
}

void installProductionListStateServices(std::shared_ptr<ListStateServices> services) {
    productionSlot() = std::move(services);
}

CurrentUnlockedState readUnlockedState(const std::optional<CurrentVault>& vault, const VaultServices& vaultServices,
                                       const ListStateServices& listServices) {
    CurrentUnlockedState state;
    if (!vault) return state;
    if (vault->isPro) {
        if (listServices.unlockedProVaultState) state.pro = listServices.unlockedProVaultState(vault->index);
    } else if (vaultServices.unlockedPersoVaultState) {
        state.perso = vaultServices.unlockedPersoVaultState(vault->index);
    }
    return state;
}

}  // namespace kelvaro
