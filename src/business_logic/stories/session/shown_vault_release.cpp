/*
 * Takes hold of the trees and lists behind the screens at construction and gives them to
 * releaseOnWorker at destruction. Create it before the vault is hidden and destroy it after: in
 * the other order the states still share the trees, and their last owner lets go elsewhere.
 */
#include "business_logic/stories/session/shown_vault_release.h"

#include "business_logic/stories/device_environment/device_environment.h"
#include "foundation/background_threads.h"

namespace kelvaro {

ShownVaultRelease::ShownVaultRelease(const DeviceEnvironment* environment) {
    if (!environment) return;
    const FolderTreeStates& trees = *environment->folderTreeStates;
    const VaultListStates& lists = *environment->vaultListStates;
    _shown = std::make_unique<Shown>(Shown{
        .rootTree = trees.rootFolderTreeState.value(),
        .credentialTree = trees.filteredCredentials.value(),
        .folderRows = trees.flatFolderListState.value(),
        .payments = trees.filteredPaymentListState.value(),
        .internetAccounts = lists.internetAccountListState.value(),
        .secureCodes = lists.secureCodeListState.value(),
        .connectorAccounts = lists.connectorAccountListState.value(),
        .folders = lists.folderListState.value(),
        .creditCards = lists.creditCardListState.value(),
        .ibans = lists.ibanListState.value(),
    });
}

ShownVaultRelease::~ShownVaultRelease() {
    // Null when the constructor had no environment, and nothing is handed over.
    if (_shown) releaseOnWorker(std::move(_shown));
}

}  // namespace kelvaro
