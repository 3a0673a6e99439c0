// The import of a file into the pro vault: its creation events queued together in the pending
// events, uploaded by the synchronisation the story asks for afterwards.

#include "business_logic/platform_and_web_services/files/worker_io.h"
#include "business_logic/services/csv/import_file_parse.h"
#include "business_logic/stories/csv/import_data_helper.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"

namespace kelvaro {

QCoro::Task<void> ProVaultImportExport::importDataFromFile(QByteArray bytes, ImportType type) {
    auto self = _vault.shared_from_this();
    if (!_vault.isUnlocked() || !_vault.unlockedState()) throw VaultLockedException();
    const auto token = _vault._unlockToken();
    // A large file is read away from the screens; the reading touches nothing of the vault.
    auto parse = fileWorkOnWorker([bytes = std::move(bytes), type] { return parseImportFile(bytes, type); });
    const std::vector<CSVParseResult> rows = co_await std::move(parse);
    if (!_vault._unlockedSince(token)) throw VaultLockedException();
    // Every imported element lands in the vault itself, never in a shared vault.
    const ImportRefusals refused =
        importRows(rows, ImportTarget{
                             .addEvent = [this](KelvaroEvent event) { _vault.queueEvent(std::move(event)); },
                             .getFolders = [this] { return _vault.unlockedState()->folders; },
                             .nextElementID = [this] { return _vault.mutableRawContent().nextElementID(); },
                             .now = _vault._environment()->clock->now(),
                         });
    _vault.accountChecks().recomputePasswordOccurenceMap();
    _vault.rebuildFullState();
    refused.throwIfAny();
}

QCoro::Task<void> ProVaultImportExport::syncAfterImport() {
    auto self = _vault.shared_from_this();
    co_await _vault.synchro().launchProVaultSynchro();
    _vault.rebuildFullState();
}

}  // namespace kelvaro
