// The import of a file into the personal vault: its creation events queued together, sent by the
// synchronisation the story asks for afterwards.

#include "business_logic/platform_and_web_services/files/worker_io.h"
#include "business_logic/services/csv/import_file_parse.h"
#include "business_logic/stories/csv/import_data_helper.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"

namespace kelvaro {

QCoro::Task<void> PersoVaultImportExport::importDataFromFile(QByteArray bytes, ImportType type) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._requireUnlocked();
    // A large file is read away from the screens; the reading touches nothing of the vault.
    auto parse = fileWorkOnWorker([bytes = std::move(bytes), type] { return parseImportFile(bytes, type); });
    const std::vector<CSVParseResult> rows = co_await std::move(parse);
    _vault._ensureUnlockedSince(token);
    const ImportRefusals refused =
        importRows(rows, ImportTarget{
                             .addEvent = [this](KelvaroEvent event) { _vault.elements().addEvent(std::move(event)); },
                             .getFolders = [this] { return _vault.unlockedState()->folders; },
                             .nextElementID = [this] { return _vault.elements().nextElementID(); },
                             .now = _vault._now(),
                         });
    _vault.publisher().rebuildFullState();
    refused.throwIfAny();
}

QCoro::Task<void> PersoVaultImportExport::syncAfterImport() {
    auto self = _vault.shared_from_this();
    co_await _vault.synchro().launchDeviceSynchro(nullptr);
    _vault.publisher().rebuildFullState();
}

}  // namespace kelvaro
