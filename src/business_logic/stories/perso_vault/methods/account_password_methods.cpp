// How many internet accounts of the vault use each password.

#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"

namespace kelvaro {

void PersoVaultOrchestrator::recomputePasswordOccurenceMap() {
    const auto state = unlockedState();
    if (!state) return;
    _passwordOccurenceMap.clear();
    for (const auto& account : state->internetAccounts) {
        if (!account || account->password.isEmpty()) continue;
        ++_passwordOccurenceMap[_digest(account->password)];
    }
}

int PersoVaultOrchestrator::getPasswordOccurencesCount(const QString& password) const {
    return _passwordOccurenceMap.value(_digest(password), 0);
}

}  // namespace kelvaro
