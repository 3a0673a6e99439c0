/*
 * Builds the unlocked state of a pro vault from its raw content and from the states of its shared
 * vaults. ProSharedVaultState::fromRawContent first turns one shared vault's records into states
 * with prefixed ids; rebuild then lists the vault's own records and appends those of the shared
 * vaults where the user placed them. Own records that read as before keep their former state
 * object, so that sameElementsAs can compare elements by address.
 */
#include "business_logic/business_state/vault_state/pro_vault_state.h"

#include "business_logic/business_state/vault_state/folder_queries.h"
#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/external_models/pro_vault/raw_pro_shared_vault_content.h"
#include "business_logic/external_models/pro_vault/raw_pro_vault_content.h"

#include <algorithm>
#include <cstring>

namespace kelvaro {

namespace {

// Parent of whatever has no placement. Prefixed with a shared vault's id, it is also the id of
// that vault's root folder, so records lying at the root of the shared vault end up inside that
// folder.
const QString kRoot = QStringLiteral("0_0");

// The same UTF-16 code units; texts a state shares with its record compare by address.
bool sameText(const QString& a, const QString& b) {
    // The size test comes first because memcmp reads the length of a from both texts. The length
    // is in bytes: 5 code units compare 10 bytes.
    return a.size() == b.size() &&
           (a.constData() == b.constData() ||
            std::memcmp(a.constData(), b.constData(), std::size_t(a.size()) * sizeof(QChar)) == 0);
}

bool sameText(const std::optional<QString>& a, const std::optional<QString>& b) {
    // Once both sides agree on has_value, an empty a means an empty b, so neither is dereferenced
    // without a value. An absent text differs from a present but empty one.
    return a.has_value() == b.has_value() && (!a || sameText(*a, *b));
}

bool sameTexts(const QStringList& a, const QStringList& b) {
    // std::equal gets no end for b, so equal sizes must be established before it runs. The order
    // of the texts counts.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const QString& x, const QString& y) { return sameText(x, y); });
}

// Whether the state reads what State::fromDTO(record) would read.
bool readsAs(const FolderState& s, const FolderDTO& r) {
    // A field left out of these comparisons would let rebuild keep a state with an outdated value,
    // so a new field of the record has to be compared here as well.
    return sameText(s.id, r.id) && sameText(s.name, r.name) && sameText(s.parentID, r.parentID) &&
           s.isSharedVault == r.isSharedVault;
}
bool readsAs(const SecureCodeState& s, const SecureCodeDTO& r) {
    // The former lists also hold elements appended from shared vaults. One flagged as the single
    // element of its vault is refused here, or an own record would inherit the flag.
    return !s.isOneElementSharedVault && sameText(s.id, r.id) && sameText(s.name, r.name) &&
           sameText(s.parentID, r.parentID) && sameText(s.code, r.code) && sameText(s.note, r.note);
}
bool readsAs(const InternetAccountState& s, const InternetAccountDTO& r) {
    // The state may hold fewer urls than the record, whose placeholders are left out. With 2 urls
    // in the state and 3 in the record, the record's list is filtered before the comparison; with
    // equal counts the lists are compared directly, which spares the filtering.
    return !s.isOneElementSharedVault && sameText(s.id, r.id) && sameText(s.name, r.name) &&
           sameText(s.parentID, r.parentID) && sameText(s.login, r.login) && sameText(s.password, r.password) &&
           sameText(s.note, r.note) && s.totp == r.totpV2 &&
           (s.urls.size() == r.urls.size() ? sameTexts(s.urls, r.urls)
                                           : sameTexts(s.urls, withoutUrlPlaceholders(r.urls)));
}
bool readsAs(const ConnectorAccountState& s, const ConnectorAccountDTO& r) {
    return !s.isOneElementSharedVault && sameText(s.id, r.id) && sameText(s.name, r.name) &&
           sameText(s.parentID, r.parentID) && sameText(s.url, r.url) && sameText(s.login, r.login) &&
           sameText(s.password, r.password) && sameText(s.note, r.note) && s.accountData == r.accountData;
}

// The states of the records, each one kept from the former list when it reads the same. The
// lists keep their order from one rebuild to the next: the former state looked at is the next
// one, or the one after when an element went.
template <class State, class DTO>
std::vector<std::shared_ptr<const State>> statesOf(const std::vector<DTO>& records,
                                                   const std::vector<std::shared_ptr<const State>>* former) {
    std::vector<std::shared_ptr<const State>> states;
    states.reserve(records.size());
    // Index of the first former state not yet passed. It moves only on a match, so one former
    // state cannot serve two records.
    std::size_t next = 0;
    for (const DTO& record : records) {
        std::shared_ptr<const State> kept;
        // Looks at two former states at most, which keeps the whole pass linear. Former A, B, C
        // and records A, C: A matches at 0 and next becomes 1; C fails at 1, matches at 2 and next
        // becomes 3. With a record X inserted after A, X matches nothing, next stays 1 and B is
        // still found there. Without a former list the loop does not run.
        for (std::size_t k = next; former && !kept && k < std::min(next + 2, former->size()); ++k) {
            if (!readsAs(*(*former)[k], record)) continue;
            kept = (*former)[k];
            next = k + 1;
        }
        states.push_back(kept ? std::move(kept) : State::fromDTO(record));
    }
    return states;
}

// The shared vault's records with their ids and parents prefixed.
template <class State, class DTO>
std::vector<std::shared_ptr<const State>> prefixedStatesOf(std::int64_t sharedVaultId,
                                                           const std::vector<DTO>& records) {
    std::vector<std::shared_ptr<const State>> states;
    states.reserve(records.size());
    // Taken by value, so the prefixes are written to a copy and the raw content keeps its own ids.
    for (DTO record : records) {
        record.id = stateID(sharedVaultId, record.id);
        // The parent gets the same prefix as the ids, which keeps the links between the vault's
        // folders and elements intact and apart from those of other vaults.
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
        // The flag is written in both cases. The shared vault's own state stays as it is, since
        // the list receives a changed copy.
        list.push_back(element->copyWith({.parentID = shared.isOneElementVault ? placement : element->parentID,
                                          .isOneElementSharedVault = shared.isOneElementVault}));
    }
}

}  // namespace

std::shared_ptr<const ProSharedVaultState> ProSharedVaultState::fromRawContent(std::int64_t sharedVaultId,
                                                                               const RawProSharedVaultContent& content,
                                                                               const QString& name) {
    auto state = std::make_shared<ProSharedVaultState>();
    // Made for one-element vaults too, although rebuild does not list it for them: sharedVaultId
    // reads the vault's id back from this folder's id. It lies at the root until rebuild applies
    // the user's placement.
    state->rootFolder = FolderState::make(stateID(sharedVaultId, kRoot), name, kRoot, true);
    // A content that does not say counts as a folder vault.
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
    const RawProVaultContent& content, const std::vector<std::shared_ptr<const ProSharedVaultState>>& sharedVaults,
    const ProVaultStateUnlocked* former) {
    const auto& parentMap = content.sharedVaultParentMap;
    auto placementOf = [&](const ProSharedVaultState& shared) -> std::optional<QString> {
        // Without a map there is no placement, which the steps below treat as the root.
        return parentMap ? parentMap->value(shared.sharedVaultId()) : std::nullopt;
    };

    // Own records must come first in each list: statesOf searches the former list from its front,
    // where the previous rebuild put the own states.
    Contents c{
        .creditCards = content.creditCardList,
        .ibans = content.ibanList,
        .folders = statesOf<FolderState>(content.folderList, former ? &former->folders : nullptr),
        .secureCodes = statesOf<SecureCodeState>(content.secureCodeList, former ? &former->secureCodes : nullptr),
        .internetAccounts =
            statesOf<InternetAccountState>(content.internetAccountList, former ? &former->internetAccounts : nullptr),
        .connectorAccounts = statesOf<ConnectorAccountState>(content.connectorAccountList,
                                                             former ? &former->connectorAccounts : nullptr)};

    // Every shared root folder comes before every shared sub-folder.
    for (const auto& shared : sharedVaults) {
        // A one-element vault shows no folder; its element stands directly in the placement
        // folder.
        if (shared->isOneElementVault) continue;
        const std::optional<QString> placement = placementOf(*shared);
        // Only the root folder is moved. Without a placement the same object is listed, its parent
        // already being the root.
        c.folders.push_back(placement ? shared->rootFolder->copyWith({.parentID = *placement}) : shared->rootFolder);
    }
    for (const auto& shared : sharedVaults) {
        if (shared->isOneElementVault) continue;
        // Sub-folders need no change, as their prefixed parents already lead to the root folder or
        // to one another.
        c.folders.insert(c.folders.end(), shared->folders.begin(), shared->folders.end());
    }
    for (const auto& shared : sharedVaults) {
        // The placement matters only for one-element vaults here; appendShared leaves the elements
        // of a folder vault under their own parent.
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

bool ProVaultStateUnlocked::sameElementsAs(const ProVaultStateUnlocked& other) const {
    // Folders, codes and accounts compare by address and in order: an equal element held in
    // another object counts as different. Cards and IBANs are held by value and compare with their
    // own equality.
    return folders == other.folders && secureCodes == other.secureCodes && internetAccounts == other.internetAccounts &&
           connectorAccounts == other.connectorAccounts && creditCards == other.creditCards && ibans == other.ibans;
}

std::vector<std::shared_ptr<const FolderState>> ProVaultStateUnlocked::listFoldersWithParentID(
    const QString& id) const {
    // The list holds own and shared folders alike, so the id may be a prefixed one, and a shared
    // root folder is found under its placement.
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
