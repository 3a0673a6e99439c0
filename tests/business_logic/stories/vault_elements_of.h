#pragma once
// The element, folder, import and export operations and the full synchronisation of an open
// vault of either kind, for tests written once for both.

#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"

namespace kelvaro::testing {

inline ElementOperations& elementsOf(const PersoVaultOrchestrator& vault) {
    return vault.elements();
}
inline ElementOperations& elementsOf(ProVaultOrchestrator& vault) {
    return vault.elements();
}
inline const ElementOperations& elementsOf(const ProVaultOrchestrator& vault) {
    return vault.elements();
}

inline FolderOperations& vaultFoldersOf(const PersoVaultOrchestrator& vault) {
    return vault.folders();
}
inline FolderOperations& vaultFoldersOf(const ProVaultOrchestrator& vault) {
    return vault.folders();
}

inline const ImportExportOperations& vaultImportExportOf(const PersoVaultOrchestrator& vault) {
    return vault.importExport();
}
inline const ImportExportOperations& vaultImportExportOf(const ProVaultOrchestrator& vault) {
    return vault.importExport();
}

// The vault, its contacts and its shared vaults synchronised.
inline auto launchFullSynchroOf(PersoVaultOrchestrator& vault) {
    return vault.synchro().launchFullSynchro();
}
inline auto launchFullSynchroOf(ProVaultOrchestrator& vault) {
    return vault.synchro().launchFullSynchro();
}

}  // namespace kelvaro::testing
