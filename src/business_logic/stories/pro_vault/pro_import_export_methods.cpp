// The import of a file into the pro vault (its creation events queued together in the pending
// events, uploaded by the synchronisation the story asks for afterwards) and the rows of its
// export.

#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/platform_and_web_services/files/worker_io.h"
#include "business_logic/services/csv/export_structure.h"
#include "business_logic/services/csv/import_file_parse.h"
#include "business_logic/stories/csv/import_data_helper.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/export/export_rows.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"

#include <QHash>
#include <stdexcept>

namespace kelvaro {

QCoro::Task<ImportNotices> ProImportExportMethods::importDataFromFile(QByteArray bytes, ImportType type) {
    auto self = _vault.shared_from_this();
    if (!_vault.isUnlocked() || !_vault.unlockedState()) throw VaultLockedException();
    const auto token = _vault._unlockToken();
    // A large file is read away from the screens; the reading touches nothing of the vault.
    auto parse =
        fileWorkOnWorker([bytes = std::move(bytes), type] { return parseImportFile(bytes, type, kImportLimits); });
    const std::vector<CSVParseResult> rows = co_await std::move(parse);
    if (!_vault._unlockedSince(token)) throw VaultLockedException();
    // Every imported element lands in the vault itself, never in a shared vault.
    const ImportNotices notices =
        importRows(rows, ImportTarget{
                             .addEvent = [this](KelvaroEvent event) { _vault.queueEvent(std::move(event)); },
                             .getFolders = [this] { return _vault.unlockedState()->folders; },
                             .nextElementID = [this] { return _vault.mutableRawContent().nextElementID(); },
                             .now = _vault._environment()->clock->now(),
                         });
    _vault.recomputePasswordOccurenceMap();
    _vault.rebuildFullState();
    co_return notices;
}

QCoro::Task<void> ProImportExportMethods::syncAfterImport() {
    auto self = _vault.shared_from_this();
    co_await _vault.synchro()._launchProVaultSynchro();
    _vault.rebuildFullState();
}

bool ProImportExportMethods::allowedToExport() const {
    return _vault.allowedToExport();
}

std::vector<ExportStructure> ProImportExportMethods::generateExport() const {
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
    for (const auto& [id, sharedVault] : _vault.sharedVaultOrchestrators()) {
        if (!sharedVault || sharedVault->accessLevel() != AccessLevel::OwnerAccess) continue;
        if (const auto found = shared.find(id); found != shared.end()) append(*found);
    }
    return rows;
}

}  // namespace kelvaro
