#pragma once
// The import of a file into a vault and the rows of its export, whatever its kind. The personal
// and the pro engines both implement it; the stories reach the current vault's through
// importExportOf and never ask which kind of vault it is.

#include "business_logic/business_state/state_roots/current_vault.h"
#include "business_logic/services/csv/csv_parse_result.h"
#include "business_logic/stories/csv/import_notices.h"

#include <QByteArray>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace kelvaro {

class DeviceEnvironment;
struct ExportStructure;

class ImportExportOperations {
public:
    virtual ~ImportExportOperations() = default;

    // Queues the creation events of a whole file together and rebuilds the state; refuses a
    // locked vault with VaultLockedException. Gives the rows it did not take as the file has
    // them (left out, or placed in a higher folder) for the user to be told.
    virtual QCoro::Task<ImportNotices> importDataFromFile(QByteArray bytes, ImportType type) = 0;
    // The vault's synchronisation, then a rebuild.
    virtual QCoro::Task<void> syncAfterImport() = 0;

    // Whether the vault's rules let its user export it.
    virtual bool allowedToExport() const = 0;
    // The rows of an export of the vault.
    virtual std::vector<ExportStructure> generateExport() const = 0;
};

// The import and export of that vault of the environment; std::logic_error when the vault list
// holds no orchestrator for it.
std::shared_ptr<ImportExportOperations> importExportOf(const DeviceEnvironment& environment, CurrentVault vault);

}  // namespace kelvaro
