#include "business_logic/business_to_ui_model/tree/folder_tree.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_index.h"
#include "business_logic/business_to_ui_model/tree/natural_order.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace kelvaro {

namespace {

// In the same folder, though perhaps under another name.
bool sameFolder(const CredentialElementState& a, const CredentialElementState& b) {
    return a.id == b.id && a.parentID == b.parentID && a.isShared() == b.isShared();
}

bool sameLevel(const ShownInternetAccount& a, const ShownInternetAccount& b) {
    if (bool(a.strength) != bool(b.strength)) return false;
    return !a.strength || a.strength->aggStrength == b.strength->aggStrength;
}

// The element a list entry shows.
template <class T>
const std::shared_ptr<const T>& elementOf(const std::shared_ptr<const T>& element) {
    return element;
}
const std::shared_ptr<const InternetAccountState>& elementOf(const ShownInternetAccount& shown) {
    return shown.account;
}

// The replaced elements, each with the element it replaces and whether it was renamed.
struct Replacement {
    std::shared_ptr<const CredentialElementState> now;
    bool renamed = false;
};
using Replacements = std::vector<std::pair<const CredentialElementState*, Replacement>>;

// Pairs the entries position by position; false when one of them would sit in another folder
// or differs in what the filter reads. The very same element stays where it is.
template <class Entry, class Same>
bool pair(const std::vector<Entry>& former, const std::vector<Entry>& now, Replacements& replacements,
          const Same& same) {
    if (former.size() != now.size()) return false;
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (former[i] == now[i]) continue;
        if (!same(former[i], now[i])) return false;
        const auto& a = elementOf(former[i]);
        const auto& b = elementOf(now[i]);
        if (a == b) continue;
        if (!sameFolder(*a, *b)) return false;
        replacements.push_back({a.get(), {b, a->name != b->name}});
    }
    return true;
}

// Where a build places each element before it sorts a folder: connector accounts, then secure
// codes, then internet accounts, each in list order. A folder sorted again after a rename
// breaks ties between equal names by it, as the build's stable sort does. Made at the first tie
// only: names rarely tie, and placing every element of a large vault costs more than the rest.
class BuildOrder {
public:
    BuildOrder(const std::vector<std::shared_ptr<const ConnectorAccountState>>& connectorAccounts,
               const std::vector<std::shared_ptr<const SecureCodeState>>& secureCodes,
               const InternetAccountList& internetAccounts)
        : _connectorAccounts(connectorAccounts), _secureCodes(secureCodes), _internetAccounts(internetAccounts) {}

    std::size_t of(const CredentialElementState* element) {
        if (!_order) {
            _order.emplace(_connectorAccounts.size() + _secureCodes.size() + _internetAccounts.size());
            std::size_t next = 0;
            for (const auto& e : _connectorAccounts) _order->insert(e.get(), next++);
            for (const auto& e : _secureCodes) _order->insert(e.get(), next++);
            for (const auto& shown : _internetAccounts) _order->insert(shown.account.get(), next++);
        }
        return *_order->find(element);
    }

private:
    const std::vector<std::shared_ptr<const ConnectorAccountState>>& _connectorAccounts;
    const std::vector<std::shared_ptr<const SecureCodeState>>& _secureCodes;
    const InternetAccountList& _internetAccounts;
    std::optional<detail::AddressTable<std::size_t>> _order;
};

// The credentials of a folder in the order of a build, from those of the former tree with the
// replacements made, `renamed` telling which of them were renamed: the others keep their order
// (their names did not change, nor their places in the lists), so each renamed one is placed
// among them by a binary search, rather than the whole folder sorted again: a synchronisation
// that renames a few accounts in each of many folders compared every name of each.
void placeRenamed(std::vector<std::shared_ptr<const CredentialElementState>>& credentials,
                  const std::vector<bool>& renamed, BuildOrder& order) {
    using Element = std::shared_ptr<const CredentialElementState>;
    const auto before = [&](const Element& a, const Element& b) {
        const int byName = compareNamesNaturally(a->name, b->name);
        return byName != 0 ? byName < 0 : order.of(a.get()) < order.of(b.get());
    };
    std::vector<Element> kept, moved;
    kept.reserve(credentials.size());
    for (std::size_t i = 0; i < credentials.size(); ++i)
        (renamed[i] ? moved : kept).push_back(std::move(credentials[i]));
    std::sort(moved.begin(), moved.end(), before);
    credentials.clear();
    auto from = kept.begin();
    for (Element& element : moved) {
        const auto at = std::upper_bound(from, kept.end(), element, before);
        credentials.insert(credentials.end(), std::make_move_iterator(from), std::make_move_iterator(at));
        credentials.push_back(std::move(element));
        from = at;
    }
    credentials.insert(credentials.end(), std::make_move_iterator(from), std::make_move_iterator(kept.end()));
}

}  // namespace

bool sameFolderPlaces(const std::vector<std::shared_ptr<const FolderState>>& former,
                      const std::vector<std::shared_ptr<const FolderState>>& now) {
    if (former.size() != now.size()) return false;
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (former[i] == now[i]) continue;
        const FolderState& a = *former[i];
        const FolderState& b = *now[i];
        if (a.id != b.id || a.name != b.name || a.parentID != b.parentID || a.isSharedVault != b.isSharedVault)
            return false;
    }
    return true;
}

std::shared_ptr<const FolderTree> rebindFolderTree(
    const std::shared_ptr<const FolderTree>& built, const CredentialFilter& filter,
    const std::vector<std::shared_ptr<const FolderState>>& formerFolders,
    const std::vector<std::shared_ptr<const FolderState>>& folders,
    const std::vector<std::shared_ptr<const ConnectorAccountState>>& formerConnectorAccounts,
    const std::vector<std::shared_ptr<const ConnectorAccountState>>& connectorAccounts,
    const InternetAccountList& formerInternetAccounts, const InternetAccountList& internetAccounts,
    const std::vector<std::shared_ptr<const SecureCodeState>>& formerSecureCodes,
    const std::vector<std::shared_ptr<const SecureCodeState>>& secureCodes) {
    if (!sameFolderPlaces(formerFolders, folders)) return nullptr;
    const bool readsLevels = filter.showWeakPasswords || filter.showVeryWeakPasswords;
    Replacements replacements;
    auto always = [](const auto&, const auto&) { return true; };
    if (!pair(formerConnectorAccounts, connectorAccounts, replacements, always) ||
        !pair(formerSecureCodes, secureCodes, replacements, always) ||
        !pair(formerInternetAccounts.items(), internetAccounts.items(), replacements,
              [readsLevels](const ShownInternetAccount& a, const ShownInternetAccount& b) {
                  return !readsLevels || sameLevel(a, b);
              }))
        return nullptr;
    // The very same elements in folders that read the same: the tree a build would make again.
    if (replacements.empty()) return built;
    detail::AddressTable<Replacement> replaced(replacements.size());
    for (const auto& [former, now] : replacements) replaced.insert(former, now);
    BuildOrder order(connectorAccounts, secureCodes, internetAccounts);

    // The same nodes in the same order, without recursion (another user of a shared vault
    // decides how deep the tree is); a node that holds a renamed element is sorted again.
    std::vector<bool> renamed;
    auto copyNode = [&](const FolderTree& from) {
        auto node = std::make_unique<FolderTree>(from.id, from.name, from.parentID, from.isSharedVault);
        node->credentials.reserve(from.credentials.size());
        renamed.clear();
        bool anyHere = false;
        for (const auto& element : from.credentials) {
            const Replacement* found = replaced.find(element.get());
            node->credentials.push_back(found ? found->now : element);
            renamed.push_back(found && found->renamed);
            anyHere = anyHere || renamed.back();
        }
        if (anyHere) placeRenamed(node->credentials, renamed, order);
        node->subfolders.reserve(from.subfolders.size());
        return node;
    };
    std::shared_ptr<FolderTree> root = copyNode(*built);
    std::vector<std::pair<const FolderTree*, FolderTree*>> pending{{built.get(), root.get()}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        for (const auto& sub : from->subfolders) {
            to->subfolders.push_back(copyNode(*sub));
            pending.emplace_back(sub.get(), to->subfolders.back().get());
        }
    }
    return root;
}

}  // namespace kelvaro
