#pragma once
// The import of a file into a pro vault and the rows of its export. Owned by its vault, whose
// content, queue and shared vaults it works on.

#include "business_logic/stories/elements/import_export_operations.h"

#include <QByteArray>

#include <qcoro/qcorotask.h>

#include <vector>

namespace kelvaro {

class ProVaultOrchestrator;

class ProImportExportMethods final : public ImportExportOperations {
public:
    explicit ProImportExportMethods(ProVaultOrchestrator& vault) : _vault(vault) {}
    ProImportExportMethods(const ProImportExportMethods&) = delete;
    ProImportExportMethods& operator=(const ProImportExportMethods&) = delete;

    // Reads the whole file on a worker, then queues its creation events together in the pending
    // events, recounts the passwords and rebuilds the state (which shows them once synchronised).
    // A file that does not read, or a lock meanwhile, queues nothing.
    QCoro::Task<ImportNotices> importDataFromFile(QByteArray bytes, ImportType type) override;
    // The vault's synchronisation, then a rebuild; a failure is passed on without it and the
    // events stay pending.
    QCoro::Task<void> syncAfterImport() override;

    // The vault's allowedToExport.
    bool allowedToExport() const override;
    // The rows of an export: the vault's internet accounts, then its secure codes, then those of
    // each shared vault the user owns, in the orchestrators' order; no connector account.
    // std::logic_error while locked.
    std::vector<ExportStructure> generateExport() const override;

private:
    ProVaultOrchestrator& _vault;
};

}  // namespace kelvaro
