// The queries of a pro vault: access levels and password histories. (Apart from the
// orchestrator's file, whose folder-tree header names the root folder differently from the
// element-id header.)
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"

#include "business_logic/external_models/elements/element_id.h"

#include <stdexcept>

namespace kelvaro {

AccessLevel ProVaultOrchestrator::accessLevel(const QString& elementId) const {
    if (!ElementIDX::isShared(elementId)) return AccessLevel::OwnerAccess;
    const auto sharedId = ElementIDX::parentProSharedVaultID(elementId);
    const auto orchestrator = sharedId ? _sharing->sharedVault(*sharedId) : nullptr;
    return orchestrator ? orchestrator->accessLevel() : AccessLevel::BlindAccess;
}

std::vector<PasswordHistoryEntry> ProVaultEventsMethods::getPasswordEditionHistory(const QString& accountId) const {
    std::vector<PasswordHistoryEntry> entries;
    const auto keep = [&entries](const std::vector<PasswordHistoryEntry>& history, const QString& id) {
        for (const auto& entry : history)
            if (entry.elementID == id && !entry.password.isEmpty()) entries.push_back(entry);
    };
    if (ElementIDX::isShared(accountId)) {
        const auto sharedId = ElementIDX::parentProSharedVaultID(accountId);
        const auto orchestrator = sharedId ? _vault.sharing().sharedVault(*sharedId) : nullptr;
        if (!orchestrator) throw std::logic_error("the history of a shared vault that is not held");
        keep(orchestrator->content().passwordHistory, ElementIDX::elementIDInSharedVault(accountId));
    } else {
        keep(_vault.rawContent().passwordHistory, accountId);
    }
    return entries;
}

}  // namespace kelvaro
