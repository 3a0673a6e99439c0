// The lookups of a vault's operations by the stories: the one place that looks at the kind of
// the vault.

#include "business_logic/stories/elements/element_operations.h"

#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/elements/folder_operations.h"
#include "business_logic/stories/elements/import_export_operations.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_wiring.h"

#include <stdexcept>

namespace kelvaro {

namespace {

// The collaborator `part` gives of the vault's orchestrator. It shares the orchestrator's
// ownership: the operations live as long as their vault.
template <typename Operations, typename Part>
std::shared_ptr<Operations> operationsOf(const DeviceEnvironment& environment, CurrentVault vault, Part part) {
    // Each kind of vault has its own entries in the vault list.
    if (vault.isPro) {
        const auto pro = proVaultOrchestrator(environment, vault.index);
        if (!pro) throw std::logic_error("no orchestrator for the current pro vault");
        return std::shared_ptr<Operations>(pro, &part(*pro));
    }
    const auto personal = environment.personalVault(vault.index);
    if (!personal) throw std::logic_error("no orchestrator for the current personal vault");
    return std::shared_ptr<Operations>(personal, &part(*personal));
}

}  // namespace

std::shared_ptr<ElementOperations> elementOperationsOf(const DeviceEnvironment& environment, CurrentVault vault) {
    return operationsOf<ElementOperations>(
        environment, vault, [](auto& orchestrator) -> auto& { return orchestrator.elements(); });
}

std::shared_ptr<FolderOperations> folderOperationsOf(const DeviceEnvironment& environment, CurrentVault vault) {
    return operationsOf<FolderOperations>(
        environment, vault, [](auto& orchestrator) -> auto& { return orchestrator.folders(); });
}

std::shared_ptr<ImportExportOperations> importExportOf(const DeviceEnvironment& environment, CurrentVault vault) {
    return operationsOf<ImportExportOperations>(
        environment, vault, [](auto& orchestrator) -> auto& { return orchestrator.importExport(); });
}

}  // namespace kelvaro
