// The rows of an export of the pro vault.

#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/services/export/export_structure.h"
#include "business_logic/stories/export/export_rows.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"

#include <QHash>

#include <stdexcept>

namespace kelvaro {

std::vector<ExportStructure> ProVaultImportExport::generateExport() const {
    const auto state = _vault.unlockedState();
    if (!state) throw std::logic_error("generateExport on a locked pro vault");
    FolderPaths paths(state->folders);

    // The state holds the vault's own elements and every shared vault's ("sv<id>/..."): the rows
    // go container by container, the vault's own first.
    struct Rows {
        std::vector<ExportStructure> accounts, codes;
    };
    Rows own;
    QHash<std::int64_t, Rows> shared;
    auto rowsOf = [&](const QString& id) -> Rows* {
        if (!ElementIDX::isShared(id)) return &own;
        const auto sharedVaultId = ElementIDX::parentProSharedVaultID(id);
        return sharedVaultId ? &shared[*sharedVaultId] : nullptr;
    };
    for (const auto& account : state->internetAccounts)
        if (Rows* rows = rowsOf(account->id)) rows->accounts.push_back(exportRowOf(*account, paths));
    for (const auto& code : state->secureCodes)
        if (Rows* rows = rowsOf(code->id)) rows->codes.push_back(exportRowOf(*code, paths));

    std::vector<ExportStructure> rows;
    auto append = [&](Rows& from) {
        for (auto& row : from.accounts) rows.push_back(std::move(row));
        for (auto& row : from.codes) rows.push_back(std::move(row));
    };
    append(own);
    // Only an owner exports a shared vault's content.
    for (const auto& [id, sharedVault] : _vault.sharing().sharedVaultOrchestrators()) {
        if (!sharedVault || sharedVault->accessLevel() != AccessLevel::OwnerAccess) continue;
        if (const auto found = shared.find(id); found != shared.end()) append(*found);
    }
    return rows;
}

}  // namespace kelvaro
