/*
 * Builds the immutable unlocked state of a personal vault and answers questions about its folders.
 * The constructor takes over the lists that a finished fold hands it. The vector form of
 * initWithEvents leads to the header's template, which folds the vault's own log first and the
 * shared vaults' logs after it. The queries read those finished lists through helpers that the pro
 * vault state uses too.
 */
#include "business_logic/business_state/vault_state/perso_vault_state.h"

#include "business_logic/business_state/vault_state/folder_queries.h"

namespace kelvaro {

// The members are const, so they can only be filled here. The contents come by value and are moved
// on, which costs no copy when the caller moves them in.
PersoVaultStateUnlocked::PersoVaultStateUnlocked(Contents c)
    : creditCards(std::move(c.creditCards)),
      ibans(std::move(c.ibans)),
      devices(std::move(c.devices)),
      folders(std::move(c.folders)),
      secureCodes(std::move(c.secureCodes)),
      internetAccounts(std::move(c.internetAccounts)),
      connectorAccounts(std::move(c.connectorAccounts)),
      trustedContacts(std::move(c.trustedContacts)),
      sharedVaults(std::move(c.sharedVaults)),
      sharedVaultParentMap(std::move(c.sharedVaultParentMap)) {}

std::shared_ptr<const PersoVaultStateUnlocked> PersoVaultStateUnlocked::initWithEvents(
    const std::vector<KelvaroEvent>& events,
    const std::vector<std::pair<QString, std::vector<KelvaroEvent>>>& sharedVaultEvents) {
    // The template arguments must be spelled out: a plain call would pick this non-template
    // overload again and recurse without end.
    return initWithEvents<std::vector<KelvaroEvent>, std::vector<std::pair<QString, std::vector<KelvaroEvent>>>>(
        events, sharedVaultEvents);
}

std::vector<std::shared_ptr<const FolderState>> PersoVaultStateUnlocked::listFoldersWithParentID(
    const QString& id) const {
    return listWithParentID(folders, id);
}

std::vector<std::shared_ptr<const SecureCodeState>> PersoVaultStateUnlocked::listCodesWithParentID(
    const QString& id) const {
    return listWithParentID(secureCodes, id);
}

std::vector<std::shared_ptr<const ConnectorAccountState>> PersoVaultStateUnlocked::listConnectorAccountsWithParentID(
    const QString& id) const {
    return listWithParentID(connectorAccounts, id);
}

std::vector<std::shared_ptr<const InternetAccountState>> PersoVaultStateUnlocked::listInternetAccountsWithParentID(
    const QString& id) const {
    return listWithParentID(internetAccounts, id);
}

bool PersoVaultStateUnlocked::hasSharedVaultChild(const QString& folderId,
                                                  const QSet<QString>& alreadyCheckedFolders) const {
    return hasSharedVaultChildIn(folders, folderId, alreadyCheckedFolders);
}

}  // namespace kelvaro
