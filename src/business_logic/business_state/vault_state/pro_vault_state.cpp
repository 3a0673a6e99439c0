#include "business_logic/business_state/vault_state/pro_vault_state.h"

#include "business_logic/business_state/vault_state/folder_queries.h"
#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/external_models/pro_vault/raw_pro_shared_vault_content.h"
#include "business_logic/external_models/pro_vault/raw_pro_vault_content.h"

namespace kelvaro {

namespace {

const QString kRoot = QStringLiteral("0_0");

template <class State, class DTO>
std::vector<std::shared_ptr<const State>> statesOf(const std::vector<DTO>& records) {
    std::vector<std::shared_ptr<const State>> states;
    states.reserve(records.size());
    for (const DTO& record : records) states.push_back(State::fromDTO(record));
    return states;
}

// The shared vault's records with their ids and parents prefixed.
template <class State, class DTO>
std::vector<std::shared_ptr<const State>> prefixedStatesOf(std::int64_t sharedVaultId,
                                                           const std::vector<DTO>& records) {
    std::vector<std::shared_ptr<const State>> states;
    states.reserve(records.size());
    for (DTO record : records) {
        record.id = stateID(sharedVaultId, record.id);
        record.parentID = stateID(sharedVaultId, record.parentID);
        states.push_back(State::fromDTO(record));
    }
    return states;
}

// Appends the shared vault's elements of one kind: a folder vault's keep their prefixed
// parent, a one-element vault's single element goes where the user placed the vault.
template <class State>
void appendShared(std::vector<std::shared_ptr<const State>>& list, const ProSharedVaultState& shared,
                  const std::vector<std::shared_ptr<const State>>& elements, const QString& placement) {
    for (const auto& element : elements) {
        list.push_back(element->copyWith({.parentID = shared.isOneElementVault ? placement : element->parentID,
                                          .isOneElementSharedVault = shared.isOneElementVault}));
    }
}

}  // namespace

std::shared_ptr<const ProSharedVaultState> ProSharedVaultState::fromRawContent(std::int64_t sharedVaultId,
                                                                               const RawProSharedVaultContent& content,
                                                                               const QString& name) {
    auto state = std::make_shared<ProSharedVaultState>();
    state->rootFolder = FolderState::make(stateID(sharedVaultId, kRoot), name, kRoot, true);
    state->isOneElementVault = content.isOneElementVault.value_or(false);
    state->folders = prefixedStatesOf<FolderState>(sharedVaultId, content.folderList);
    state->internetAccounts = prefixedStatesOf<InternetAccountState>(sharedVaultId, content.internetAccountList);
    state->connectorAccounts = prefixedStatesOf<ConnectorAccountState>(sharedVaultId, content.connectorAccountList);
    state->secureCodes = prefixedStatesOf<SecureCodeState>(sharedVaultId, content.secureCodeList);
    return state;
}

QString ProSharedVaultState::sharedVaultId() const {
    return ElementIDX::parentSharedVaultID(rootFolder->id);
}

ProVaultStateUnlocked::ProVaultStateUnlocked(Contents c)
    : creditCards(std::move(c.creditCards)),
      ibans(std::move(c.ibans)),
      folders(std::move(c.folders)),
      secureCodes(std::move(c.secureCodes)),
      internetAccounts(std::move(c.internetAccounts)),
      connectorAccounts(std::move(c.connectorAccounts)) {}

std::shared_ptr<const ProVaultStateUnlocked> ProVaultStateUnlocked::rebuild(
    const RawProVaultContent& content, const std::vector<std::shared_ptr<const ProSharedVaultState>>& sharedVaults) {
    const auto& parentMap = content.sharedVaultParentMap;
    auto placementOf = [&](const ProSharedVaultState& shared) -> std::optional<QString> {
        return parentMap ? parentMap->value(shared.sharedVaultId()) : std::nullopt;
    };

    Contents c{.creditCards = content.creditCardList,
               .ibans = content.ibanList,
               .folders = statesOf<FolderState>(content.folderList),
               .secureCodes = statesOf<SecureCodeState>(content.secureCodeList),
               .internetAccounts = statesOf<InternetAccountState>(content.internetAccountList),
               .connectorAccounts = statesOf<ConnectorAccountState>(content.connectorAccountList)};

    // Every shared root folder comes before every shared sub-folder.
    for (const auto& shared : sharedVaults) {
        if (shared->isOneElementVault) continue;
        const std::optional<QString> placement = placementOf(*shared);
        c.folders.push_back(placement ? shared->rootFolder->copyWith({.parentID = *placement}) : shared->rootFolder);
    }
    for (const auto& shared : sharedVaults) {
        if (shared->isOneElementVault) continue;
        c.folders.insert(c.folders.end(), shared->folders.begin(), shared->folders.end());
    }
    for (const auto& shared : sharedVaults) {
        const QString placement = placementOf(*shared).value_or(kRoot);
        appendShared(c.secureCodes, *shared, shared->secureCodes, placement);
    }
    for (const auto& shared : sharedVaults) {
        const QString placement = placementOf(*shared).value_or(kRoot);
        appendShared(c.internetAccounts, *shared, shared->internetAccounts, placement);
    }
    for (const auto& shared : sharedVaults) {
        const QString placement = placementOf(*shared).value_or(kRoot);
        appendShared(c.connectorAccounts, *shared, shared->connectorAccounts, placement);
    }
    return std::make_shared<const ProVaultStateUnlocked>(std::move(c));
}

std::vector<std::shared_ptr<const FolderState>> ProVaultStateUnlocked::listFoldersWithParentID(
    const QString& id) const {
    return listWithParentID(folders, id);
}

std::vector<std::shared_ptr<const SecureCodeState>> ProVaultStateUnlocked::listCodesWithParentID(
    const QString& id) const {
    return listWithParentID(secureCodes, id);
}

std::vector<std::shared_ptr<const ConnectorAccountState>> ProVaultStateUnlocked::listConnectorAccountsWithParentID(
    const QString& id) const {
    return listWithParentID(connectorAccounts, id);
}

std::vector<std::shared_ptr<const InternetAccountState>> ProVaultStateUnlocked::listInternetAccountsWithParentID(
    const QString& id) const {
    return listWithParentID(internetAccounts, id);
}

bool ProVaultStateUnlocked::hasSharedVaultChild(const QString& folderId,
                                                const QSet<QString>& alreadyCheckedFolders) const {
    return hasSharedVaultChildIn(folders, folderId, alreadyCheckedFolders);
}

}  // namespace kelvaro
