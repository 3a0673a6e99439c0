/*
 * Picks the one lookup that fits the vault's kind and leaves both pointers null when there is no
 * answer.
 */
#include "business_logic/business_to_ui_model/lists/list_state_services.h"

namespace kelvaro {

CurrentUnlockedState readUnlockedState(const std::optional<CurrentVault>& vault, const VaultServices& vaultServices,
                                       const ListStateServices& listServices) {
    CurrentUnlockedState state;
    if (!vault) return state;
    if (vault->isPro) {
        // Without this function a pro index 2 gives nothing; it is not tried as personal vault 2.
        if (listServices.unlockedProVaultState) state.pro = listServices.unlockedProVaultState(vault->index);
    } else if (vaultServices.unlockedPersoVaultState) {
        state.perso = vaultServices.unlockedPersoVaultState(vault->index);
    }
    return state;
}

}  // namespace kelvaro
