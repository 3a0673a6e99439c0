/*
 * Turns the flat lists of folders and elements into one tree. The unsorted build makes a node per
 * folder id, hangs the elements that pass the filter on their parents, finds folders caught in
 * parent cycles, links the nodes and last removes the folders the sharing boxes rule out; the
 * filtered build then sorts the result. That order matters, because nodes can be looked up by id
 * only until they are linked, and the sharing marks need the linked tree with its elements in
 * place. Walks over the tree keep their own stack, so depth costs no recursion.
 */
#include "business_logic/business_to_ui_model/tree/folder_tree.h"
#include "business_logic/business_to_ui_model/tree/natural_order.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace kelvaro {

namespace {

bool nameBefore(const QString& a, const QString& b) {
    return compareNamesNaturally(a, b) < 0;
}

// Tests that hold for every kind of element. The two flags are computed from f at construction, so
// f must stay the first member and the filter must outlive this object. They are never both true.
struct Skip {
    const CredentialFilter& f;
    bool onlyShared = f.showSharedItems && !f.showUnsharedItems;
    bool onlyUnshared = f.showUnsharedItems && !f.showSharedItems;

    bool operator()(const CredentialElementState& element) const {
        // Looks at the stored parent id, not at the place in the tree: an element with an unknown
        // parent is put at the root later, yet it passes here.
        if (f.hideRootElements && element.parentID == kRootFolderIdText) return true;
        if (onlyShared && !element.isShared()) return true;
        if (onlyUnshared && element.isShared()) return true;
        return false;
    }
};

// With neither strength box ticked nothing fails. With only the weak box ticked, orange passes and
// red fails; with both ticked, either level passes.
bool failsStrengthFilter(const ShownInternetAccount& shown, const CredentialFilter& f) {
    if (!f.showWeakPasswords && !f.showVeryWeakPasswords) return false;
    // Without a strength there is no level to compare, so the account stays out while a strength
    // box is ticked.
    if (!shown.strength) return true;
    const AggStrength level = shown.strength->aggStrength;
    return !((f.showWeakPasswords && level == AggStrength::orange) ||
             (f.showVeryWeakPasswords && level == AggStrength::red));
}

// Sharing marks of complete sub-trees, taken before any folder is removed.
struct SharingMarks {
    // Both marks speak of credentials in the node or anywhere below it; a folder's own isShared
    // does not count.
    bool hasShared = false;
    bool hasNonShared = false;
};

// Every node of the tree with the node that holds it (null for the root), depth first.
std::vector<std::pair<FolderTree*, FolderTree*>> nodesWithParents(FolderTree& root) {
    // A node is listed when it is popped, and its sub-folders are pushed only then, so a parent
    // comes before everything below it. markSharing relies on this.
    std::vector<std::pair<FolderTree*, FolderTree*>> nodes;
    std::vector<std::pair<FolderTree*, FolderTree*>> pending{{&root, nullptr}};
    while (!pending.empty()) {
        const auto entry = pending.back();
        pending.pop_back();
        nodes.push_back(entry);
        for (const auto& sub : entry.first->subfolders) pending.emplace_back(sub.get(), entry.first);
    }
    return nodes;
}

// Passes each node's marks up to its parent. With root > A > B and one shared credential in B, B
// is marked first, then A, then the root.
std::unordered_map<const FolderTree*, SharingMarks> markSharing(FolderTree& root) {
    std::unordered_map<const FolderTree*, SharingMarks> marks;
    const auto nodes = nodesWithParents(root);
    // Backwards, every node comes after the nodes below it.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        SharingMarks& mark = marks[it->first];
        for (const auto& element : it->first->credentials)
            (element->isShared() ? mark.hasShared : mark.hasNonShared) = true;
        if (!it->second) continue;
        // This may insert and rehash, but references into an unordered_map survive a rehash, so
        // mark stays valid.
        SharingMarks& parent = marks[it->second];
        parent.hasShared = parent.hasShared || mark.hasShared;
        parent.hasNonShared = parent.hasNonShared || mark.hasNonShared;
    }
    return marks;
}

// Works from the top down: a folder that fails goes with its whole sub-tree, whose folders are not
// tested. The predicate must therefore already take account of what lies below. The root itself is
// never tested.
template <class Fails>
void removeFolders(FolderTree& root, const Fails& fails) {
    std::vector<FolderTree*> pending{&root};
    while (!pending.empty()) {
        auto& subs = pending.back()->subfolders;
        pending.pop_back();
        subs.erase(std::remove_if(subs.begin(), subs.end(), [&](const auto& sub) { return fails(*sub); }), subs.end());
        for (const auto& sub : subs) pending.push_back(sub.get());
    }
}

// Folder ids by their text, without Qt's string hash (one lookup per element of the vault).
struct IdHash {
    std::size_t operator()(QStringView id) const noexcept {
        return std::hash<std::u16string_view>{}(std::u16string_view(id.utf16(), std::size_t(id.size())));
    }
};
using PositionById = std::unordered_map<QStringView, qsizetype, IdHash>;

// Gives -1 for an id without a folder node, which includes the root's own id. nodeOf turns that
// into the root, and the cycle search takes it as the end of a chain.
qsizetype positionOf(const PositionById& positions, QStringView id) {
    const auto found = positions.find(id);
    return found == positions.end() ? -1 : found->second;
}

}  // namespace

void sortFolderTree(FolderTree& root) {
    auto byName = [](const auto& a, const auto& b) { return nameBefore(a->name, b->name); };
    std::vector<FolderTree*> pending{&root};
    while (!pending.empty()) {
        FolderTree& node = *pending.back();
        pending.pop_back();
        // Stable, so elements with equal names keep the order in which the build added them.
        std::stable_sort(node.credentials.begin(), node.credentials.end(), byName);
        std::stable_sort(node.subfolders.begin(), node.subfolders.end(), byName);
        for (const auto& sub : node.subfolders) pending.push_back(sub.get());
    }
}

std::unique_ptr<FolderTree> buildFilteredFolderTree(
    const std::vector<std::shared_ptr<const ConnectorAccountState>>& connectorAccounts, const CredentialFilter& filter,
    const std::vector<std::shared_ptr<const FolderState>>& folders, const InternetAccountList& internetAccounts,
    const std::vector<std::shared_ptr<const SecureCodeState>>& secureCodes) {
    return buildFilteredFolderTree(connectorAccounts, filter, folders, internetAccounts, secureCodes, rootFolderName());
}

std::unique_ptr<FolderTree> buildFilteredFolderTree(
    const std::vector<std::shared_ptr<const ConnectorAccountState>>& connectorAccounts, const CredentialFilter& filter,
    const std::vector<std::shared_ptr<const FolderState>>& folders, const InternetAccountList& internetAccounts,
    const std::vector<std::shared_ptr<const SecureCodeState>>& secureCodes, const QString& rootName) {
    // Sorting comes last, so no time goes into folders the filter has removed.
    auto root = buildUnsortedFolderTree(connectorAccounts, filter, folders, internetAccounts, secureCodes, rootName);
    sortFolderTree(*root);
    return root;
}

std::unique_ptr<FolderTree> buildUnsortedFolderTree(
    const std::vector<std::shared_ptr<const ConnectorAccountState>>& connectorAccounts, const CredentialFilter& filter,
    const std::vector<std::shared_ptr<const FolderState>>& folders, const InternetAccountList& internetAccounts,
    const std::vector<std::shared_ptr<const SecureCodeState>>& secureCodes) {
    return buildUnsortedFolderTree(connectorAccounts, filter, folders, internetAccounts, secureCodes, rootFolderName());
}

std::unique_ptr<FolderTree> buildUnsortedFolderTree(
    const std::vector<std::shared_ptr<const ConnectorAccountState>>& connectorAccounts, const CredentialFilter& filter,
    const std::vector<std::shared_ptr<const FolderState>>& folders, const InternetAccountList& internetAccounts,
    const std::vector<std::shared_ptr<const SecureCodeState>>& secureCodes, const QString& rootName) {
    auto root = std::make_unique<FolderTree>(kRootFolderIdText, rootName, kRootFolderIdText, false);

    // Folder nodes in list order; a later folder with the same id takes the earlier one's place.
    std::vector<std::unique_ptr<FolderTree>> nodes;
    // Views into the folder states' ids, which outlive the build.
    PositionById positionById;
    nodes.reserve(folders.size());
    positionById.reserve(folders.size());
    for (const auto& folder : folders) {
        // A folder cannot stand in for the root; whatever names the root as parent stays there.
        if (folder->id == kRootFolderIdText) continue;
        auto node = std::make_unique<FolderTree>(folder->id, folder->name, folder->parentID, folder->isSharedVault);
        // The position is the one push_back is about to fill. For the ids A, B, A the map holds
        // A=0 and B=1, and the third folder replaces nodes[0]. No element hangs on a node yet, so
        // replacing one loses nothing.
        const auto [found, inserted] = positionById.try_emplace(QStringView(folder->id), qsizetype(nodes.size()));
        if (inserted)
            nodes.push_back(std::move(node));
        else
            nodes[std::size_t(found->second)] = std::move(node);
    }
    // Usable only until the nodes are moved into their parents; after that the slots in nodes are
    // null.
    auto nodeOf = [&](const QString& folderId) -> FolderTree* {
        const qsizetype position = positionOf(positionById, folderId);
        return position < 0 ? root.get() : nodes[std::size_t(position)].get();
    };

    // No box about kind or strength is ticked, so all three lists are used. A strength box alone
    // makes this false and lets no list in; applyFilterChange is what ticks internet accounts
    // along with it.
    const bool noTypeFilter = !filter.showInternetAccounts && !filter.showSecureCodes &&
                              !filter.showVeryWeakPasswords && !filter.showWeakPasswords;
    const Skip skip{filter};
    // Connector accounts, then secure codes, then internet accounts: this order decides between
    // equal names after the stable sort.
    if (noTypeFilter || filter.showInternetAccounts)
        for (const auto& account : connectorAccounts)
            if (!skip(*account)) nodeOf(account->parentID)->credentials.push_back(account);
    if (noTypeFilter || filter.showSecureCodes)
        for (const auto& code : secureCodes)
            if (!skip(*code)) nodeOf(code->parentID)->credentials.push_back(code);
    if (noTypeFilter || filter.showInternetAccounts)
        for (const ShownInternetAccount& shown : internetAccounts)
            if (!skip(*shown) && !failsStrengthFilter(shown, filter))
                nodeOf(shown->parentID)->credentials.push_back(shown.account);

    // Folders on a parent cycle (a folder its own parent included) can never be reached from
    // the root; like folders whose parent is unknown they are placed at the root, so that two
    // folders moved into each other on two devices stay on screen.
    enum class Walk : unsigned char { unvisited, inProgress, done };
    std::vector<Walk> walk(nodes.size(), Walk::unvisited);
    std::vector<bool> onCycle(nodes.size(), false);
    std::vector<qsizetype> path;
    // Follows parents from each folder not yet visited, so each folder is walked once. With A in
    // B, B in A and C in A, the walk from A collects A and B and comes back to A, marking both.
    // The walk from C stops at A, already done, so C is not marked and stays under A.
    for (std::size_t start = 0; start < nodes.size(); ++start) {
        path.clear();
        qsizetype current = qsizetype(start);
        while (current >= 0 && walk[std::size_t(current)] == Walk::unvisited) {
            walk[std::size_t(current)] = Walk::inProgress;
            path.push_back(current);
            current = positionOf(positionById, nodes[std::size_t(current)]->parentID);
        }
        // Earlier walks leave only done behind, so a folder in progress was met on this very walk.
        // The cycle begins there; folders earlier in the path merely lead into it and keep their
        // parent.
        if (current >= 0 && walk[std::size_t(current)] == Walk::inProgress) {
            const auto cycleStart = std::find(path.begin(), path.end(), current);
            for (auto it = cycleStart; it != path.end(); ++it) onCycle[std::size_t(*it)] = true;
        }
        // Needed before the next start, or a later walk reaching these folders would take them for
        // a cycle.
        for (const qsizetype visited : path) walk[std::size_t(visited)] = Walk::done;
    }

    // Parents are looked up before any node moves; moving a unique_ptr keeps the node in place.
    std::vector<FolderTree*> parents(nodes.size());
    // Every member of a cycle goes to the root, not just one of them, while its parentID keeps the
    // stored value. Each node now has a chain up to the root, so the root ends up owning them all.
    for (std::size_t i = 0; i < nodes.size(); ++i) parents[i] = onCycle[i] ? root.get() : nodeOf(nodes[i]->parentID);
    for (std::size_t i = 0; i < nodes.size(); ++i) parents[i]->subfolders.push_back(std::move(nodes[i]));

    // With both sharing boxes ticked nothing is left out, as for the elements.
    const Skip sharing{filter};
    if (sharing.onlyShared || sharing.onlyUnshared) {
        // The marks see only credentials that passed the filter. With shared items only, a shared
        // folder passes its test even when empty, but an unshared one needs a shared credential
        // left somewhere below. With unshared items only, shared folders go, and so do unshared
        // ones with no unshared credential left.
        std::unordered_map<const FolderTree*, SharingMarks> marks = markSharing(*root);
        if (sharing.onlyShared)
            removeFolders(*root, [&](const FolderTree& node) { return !node.isShared && !marks[&node].hasShared; });
        else
            removeFolders(*root, [&](const FolderTree& node) { return node.isShared || !marks[&node].hasNonShared; });
    }

    return root;
}

}  // namespace kelvaro
