// The import of a file into the personal vault (its creation events queued together, sent by the
// synchronisation the story asks for afterwards) and the rows of its export.

#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/platform_and_web_services/files/worker_io.h"
#include "business_logic/services/csv/export_structure.h"
#include "business_logic/services/csv/import_file_parse.h"
#include "business_logic/stories/csv/import_data_helper.h"
#include "business_logic/stories/export/export_rows.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"

namespace kelvaro {

QCoro::Task<ImportNotices> PersoImportExportMethods::importDataFromFile(QByteArray bytes, ImportType type) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    // A large file is read away from the screens; the reading touches nothing of the vault.
    auto parse =
        fileWorkOnWorker([bytes = std::move(bytes), type] { return parseImportFile(bytes, type, kImportLimits); });
    const std::vector<CSVParseResult> rows = co_await std::move(parse);
    _vault._ensureUnlockedSince(token);
    const ImportNotices notices =
        importRows(rows, ImportTarget{
                             .addEvent = [this](KelvaroEvent event) { _vault.events().addEvent(std::move(event)); },
                             .getFolders = [this] { return _vault.unlockedState()->folders; },
                             .nextElementID = [this] { return _vault.events()._nextElementID(); },
                             .now = _vault._now(),
                         });
    _vault.publisher()._rebuildFullState();
    co_return notices;
}

QCoro::Task<void> PersoImportExportMethods::syncAfterImport() {
    auto self = _vault.shared_from_this();
    co_await _vault.synchro().launchDeviceSynchro(nullptr);
    _vault.publisher()._rebuildFullState();
}

std::vector<ExportStructure> PersoImportExportMethods::generateExport() const {
    const auto state = _vault.unlockedState();
    if (!state) throw VaultLockedException();
    // Only an owner exports a shared vault's content.
    auto kept = [&](const QString& id) {
        return !ElementIDX::isShared(id) || _vault.elements().accessLevel(id) == AccessLevel::OwnerAccess;
    };
    FolderPaths paths(state->folders);
    std::vector<ExportStructure> rows;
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
