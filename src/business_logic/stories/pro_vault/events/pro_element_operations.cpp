// What the stories ask of a pro vault through the element and folder operations that are
// not one of its own methods already.

#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"

#include <stdexcept>

namespace kelvaro {

// A plain function, not a coroutine: it hands back the task of the sharing methods, and a folder
// throws at the call itself, before there is a task to await. The last argument is ignored.
QCoro::Task<void> ProVaultElements::shareCredential(CredentialKind kind, QString id, QString parentId,
                                                    std::optional<QString>) {
    switch (kind) {
        case CredentialKind::internetAccount:
            return _vault.sharing().setupSharedVaultWithUniqueInternetAccount(std::move(id), std::move(parentId));
        case CredentialKind::secureCode:
            return _vault.sharing().setupSharedVaultWithUniqueSecureCode(std::move(id), std::move(parentId));
        case CredentialKind::connectorAccount:
            return _vault.sharing().setupSharedVaultWithUniqueConnectorAccount(std::move(id), std::move(parentId));
        case CredentialKind::folder:
            break;
    }
    throw std::invalid_argument("a folder is not shared as a credential");
}

// The fourth argument is ignored here too; the rest goes to makeFolderShared unchanged.
QCoro::Task<void> ProVaultFolders::shareFolder(QString folderId, QString folderName, QString parentId,
                                               std::optional<QString>) {
    return makeFolderShared(std::move(folderId), std::move(folderName), std::move(parentId));
}

AccessLevel ProVaultElements::accessLevel(const QString& elementId) const {
    return _vault.accessLevel(elementId);
}

// A locked vault throws instead of giving an empty list, so an empty result means an unlocked
// vault without internet accounts.
std::vector<std::shared_ptr<const InternetAccountState>> ProVaultElements::shownInternetAccounts() const {
    const auto state = _vault.unlockedState();
    if (!state) throw VaultLockedException();
    // The list has its own shared pointers, so the accounts in it stay valid after the vault's
    // state is replaced.
    return {state->internetAccounts.begin(), state->internetAccounts.end()};
}

// The task is passed on as it is, so a failure reaches whoever awaits it.
QCoro::Task<void> ProVaultElements::synchroniseWithSharedVaults() {
    return _vault.synchro().launchFullSynchro();
}

QCoro::Task<void> ProVaultElements::synchroniseThenRefresh() {
    return _vault.synchro().launchProVaultSynchroThenRefreshState();
}

}  // namespace kelvaro
