#pragma once
// The import of a file into a personal vault and the rows of its export. Owned by its vault,
// whose content and queue it works on.

#include "business_logic/stories/elements/import_export_operations.h"

#include <QByteArray>

#include <qcoro/qcorotask.h>

#include <vector>

namespace kelvaro {

class PersoVaultOrchestrator;

class PersoImportExportMethods final : public ImportExportOperations {
public:
    explicit PersoImportExportMethods(PersoVaultOrchestrator& vault) : _vault(vault) {}
    PersoImportExportMethods(const PersoImportExportMethods&) = delete;
    PersoImportExportMethods& operator=(const PersoImportExportMethods&) = delete;

    // Reads the whole file on a worker, then queues its creation events together and rebuilds
    // the state; nothing is sent. A file that does not read, or a lock meanwhile, queues nothing.
    QCoro::Task<ImportNotices> importDataFromFile(QByteArray bytes, ImportType type) override;
    // The device synchronisation, then a rebuild; a failed synchronisation is passed on without it.
    QCoro::Task<void> syncAfterImport() override;

    // A personal vault is always its user's to export.
    bool allowedToExport() const override { return true; }
    // The rows of an export: the internet accounts, then the secure codes, then the connector
    // accounts of the state, each in its order, leaving out the elements of the personal shared
    // vaults where the user is not an owner. VaultLockedException while locked.
    std::vector<ExportStructure> generateExport() const override;

private:
    PersoVaultOrchestrator& _vault;
};

}  // namespace kelvaro
