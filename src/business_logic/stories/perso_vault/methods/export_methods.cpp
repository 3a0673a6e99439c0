// The rows of an export of the personal vault.

#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/services/export/export_structure.h"
#include "business_logic/stories/export/export_rows.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"

namespace kelvaro {

// Personal elements come first as internet accounts, then secure codes, then connector accounts.
// Folders get no rows of their own and serve only to work out paths.
std::vector<ExportStructure> PersoVaultImportExport::generateExport() const {
    const auto state = _vault.unlockedState();
    // A locked vault throws here rather than giving an empty list, which would look like a vault
    // with nothing in it.
    if (!state) throw VaultLockedException();
    // Only an owner exports a shared vault's content.
    auto kept = [&](const QString& id) {
        // An id outside the shared vaults passes without an access check.
        return !ElementIDX::isShared(id) || _vault.elements().accessLevel(id) == AccessLevel::OwnerAccess;
    };
    FolderPaths paths(state->folders);
    std::vector<ExportStructure> rows;
    // This is an upper bound, since kept may leave some elements out.
    rows.reserve(state->internetAccounts.size() + state->secureCodes.size() + state->connectorAccounts.size());
    for (const auto& account : state->internetAccounts)
        if (kept(account->id)) rows.push_back(exportRowOf(*account, paths));
    for (const auto& code : state->secureCodes)
        if (kept(code->id)) rows.push_back(exportRowOf(*code, paths));
    for (const auto& account : state->connectorAccounts)
        if (kept(account->id)) rows.push_back(exportRowOf(*account, paths));
    return rows;
}

}  // namespace kelvaro
