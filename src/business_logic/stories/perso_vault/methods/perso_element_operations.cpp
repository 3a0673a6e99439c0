// What the stories ask of a personal vault through the element and folder operations that are
// not one of its own methods already.

#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"

#include <stdexcept>

namespace kelvaro {

// Awaits the deletion and drops what it returns; a caller that must know which connector accounts
// were refused has to call deleteFolderKeepingRefused itself. Its exceptions still pass through.
QCoro::Task<void> PersoVaultFolders::deleteFolder(QString id, bool withSync, bool withStateRebuild) {
    auto self = _vault.shared_from_this();
    auto deletion = deleteFolderKeepingRefused(std::move(id), withSync, withStateRebuild);
    co_await std::move(deletion);
}

// A plain function that hands on the task of the chosen setup, so its own invalid_argument is
// thrown at the call and not when a task is awaited.
QCoro::Task<void> PersoVaultElements::shareCredential(CredentialKind kind, QString id, QString parentId,
                                                      std::optional<QString> memberName) {
    if (!memberName) throw std::invalid_argument("a personal shared vault needs the member's name");
    switch (kind) {
        case CredentialKind::internetAccount:
            return _vault.sharing().setupSharedVaultWithUniqueInternetAccount(std::move(id), std::move(parentId),
                                                                              *memberName);
        case CredentialKind::secureCode:
            return _vault.sharing().setupSharedVaultWithUniqueSecureCode(std::move(id), std::move(parentId),
                                                                         *memberName);
        case CredentialKind::connectorAccount:
            return _vault.sharing().setupSharedVaultWithUniqueConnectorAccount(std::move(id), std::move(parentId),
                                                                               *memberName);
        // A folder leaves the switch and meets the throw below, as would a value outside the
        // enumeration; folders go through shareFolder.
        case CredentialKind::folder:
            break;
    }
    throw std::invalid_argument("a folder is not shared as a credential");
}

QCoro::Task<void> PersoVaultFolders::shareFolder(QString folderId, QString folderName, QString parentId,
                                                 std::optional<QString> memberName) {
    if (!memberName) throw std::invalid_argument("a personal shared vault needs the member's name");
    // The member's name and the parent id change places here. All four arguments are QString, so
    // the compiler would not notice a swap.
    return makeFolderShared(std::move(folderId), std::move(folderName), *memberName, std::move(parentId));
}

std::vector<std::shared_ptr<const InternetAccountState>> PersoVaultElements::shownInternetAccounts() const {
    const auto state = _vault.unlockedState();
    if (!state) throw VaultLockedException();
    // A new vector of shared pointers: the caller's accounts stay alive even if the vault
    // publishes another state or locks.
    return {state->internetAccounts.begin(), state->internetAccounts.end()};
}

QCoro::Task<void> PersoVaultElements::synchroniseWithSharedVaults() {
    auto self = _vault.shared_from_this();
    auto sync = _vault.synchro().launchFullSynchro();
    co_await std::move(sync);
}

QCoro::Task<void> PersoVaultElements::synchroniseThenRefresh() {
    return _vault.synchro().launchDeviceSynchroThenRefreshState();
}

}  // namespace kelvaro
