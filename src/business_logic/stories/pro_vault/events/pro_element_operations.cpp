// What the stories ask of a pro vault through the element operations that are not one of its
// own methods already.

#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"

#include <stdexcept>

namespace kelvaro {

QCoro::Task<void> ProVaultOrchestrator::shareCredential(CredentialKind kind, QString id, QString parentId,
                                                        std::optional<QString>) {
    switch (kind) {
        case CredentialKind::internetAccount:
            return setupSharedVaultWithUniqueInternetAccount(std::move(id), std::move(parentId));
        case CredentialKind::secureCode:
            return setupSharedVaultWithUniqueSecureCode(std::move(id), std::move(parentId));
        case CredentialKind::connectorAccount:
            return setupSharedVaultWithUniqueConnectorAccount(std::move(id), std::move(parentId));
        case CredentialKind::folder:
            break;
    }
    throw std::invalid_argument("a folder is not shared as a credential");
}

QCoro::Task<void> ProVaultOrchestrator::shareFolder(QString folderId, QString folderName, QString parentId,
                                                    std::optional<QString>) {
    return makeFolderShared(std::move(folderId), std::move(folderName), std::move(parentId));
}

std::vector<std::shared_ptr<const InternetAccountState>> ProVaultOrchestrator::shownInternetAccounts() const {
    const auto state = unlockedState();
    if (!state) throw VaultLockedException();
    return {state->internetAccounts.begin(), state->internetAccounts.end()};
}

QCoro::Task<void> ProVaultOrchestrator::synchroniseWithSharedVaults() {
    return launchFullSynchro();
}

QCoro::Task<void> ProVaultOrchestrator::synchroniseThenRefresh() {
    return launchProVaultSynchroThenRefreshState();
}

}  // namespace kelvaro
