#include "business_logic/business_to_ui_model/tree/folder_tree.h"

#include "business_logic/services/helpers/search.h"

namespace kelvaro {

namespace {

// One per process: the root folder's name is in the language of the program's texts, which is
// the application's (its translators), whatever the devices in it.
QString& rootFolderNameSlot() {
    static QString name = QStringLiteral("Root folder");
    return name;
}

// Depth first from the node, sub-folders in order, without recursion; f(node, depth) returns
// false to stop the walk.
template <class F>
void walkDepthFirst(const FolderTree& top, F&& f) {
    std::vector<std::pair<const FolderTree*, int>> pending{{&top, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (!f(*node, depth)) return;
        for (auto sub = node->subfolders.rbegin(); sub != node->subfolders.rend(); ++sub)
            pending.emplace_back(sub->get(), depth + 1);
    }
}

// One walk of a node and every folder below it, with what their folder rows show, so that
// flattening costs one visit per node however deep the tree is.
struct FlatWalk {
    std::vector<const FolderTree*> nodes;  // the top node, then every folder below, depth first
    std::vector<int> depths;               // 0 for the top node
    std::vector<qsizetype> parents;        // -1 for the top node
    std::vector<qsizetype> below;          // the number of folders below each node
    std::vector<int> elements;             // elementCount
    std::vector<int> items;                // listItemCount
    // The ids of every node but the top, in the same order: the folders below node i are the
    // below[i] ids from position i.
    std::optional<FolderIdRange::Source> ids;

    explicit FlatWalk(const FolderTree& top) {
        std::vector<qsizetype> lastAtDepth;
        walkDepthFirst(top, [&](const FolderTree& node, int depth) {
            const qsizetype index = qsizetype(nodes.size());
            nodes.push_back(&node);
            depths.push_back(depth);
            parents.push_back(depth == 0 ? -1 : lastAtDepth[std::size_t(depth) - 1]);
            lastAtDepth.resize(std::size_t(depth) + 1);
            lastAtDepth[std::size_t(depth)] = index;
            below.push_back(0);
            elements.push_back(int(node.credentials.size()));
            items.push_back(int(node.credentials.size() + node.subfolders.size()));
            return true;
        });
        // Every node comes after its ancestors: backwards, a node is complete when it is added up.
        for (qsizetype i = qsizetype(nodes.size()) - 1; i > 0; --i) {
            const std::size_t parent = std::size_t(parents[std::size_t(i)]);
            below[parent] += 1 + below[std::size_t(i)];
            elements[parent] += elements[std::size_t(i)];
            items[parent] += items[std::size_t(i)];
        }
        QStringList folderIds;
        folderIds.reserve(qsizetype(nodes.size()) - 1);
        for (std::size_t i = 1; i < nodes.size(); ++i) folderIds.append(nodes[i]->id);
        ids.emplace(std::move(folderIds));
    }

    std::shared_ptr<const FolderForDisplay> row(std::size_t i) const {
        const FolderTree& node = *nodes[i];
        return std::make_shared<const FolderForDisplay>(node.id, node.name, node.parentID, node.isSharedVault,
                                                        elements[i], items[i], ids->range(qsizetype(i), below[i]));
    }

    // The folders down to the first credential of the tree, depth first, and that credential.
    QSet<QString> _firstElementPath() const {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i]->credentials.empty()) continue;
            QSet<QString> path{nodes[i]->credentials.front()->id};
            for (qsizetype up = qsizetype(i); up > 0; up = parents[std::size_t(up)])
                path.insert(nodes[std::size_t(up)]->id);
            return path;
        }
        return {};
    }
};

}  // namespace

const QString& rootFolderName() {
    return rootFolderNameSlot();
}

void setRootFolderName(const QString& name) {
    rootFolderNameSlot() = name;
}

FolderTree::FolderTree(QString id, QString name, QString parentID, bool isSharedVault)
    : id(std::move(id)),
      name(std::move(name)),
      parentID(std::move(parentID)),
      isShared(this->id.contains(QLatin1Char('/'))),
      isSharedVault(isSharedVault) {}

FolderTree::~FolderTree() {
    std::vector<std::unique_ptr<FolderTree>> pending = std::move(subfolders);
    while (!pending.empty()) {
        std::unique_ptr<FolderTree> node = std::move(pending.back());
        pending.pop_back();
        for (auto& sub : node->subfolders) pending.push_back(std::move(sub));
        node->subfolders.clear();
    }
}

std::unique_ptr<FolderTree> FolderTree::initRoot() {
    return std::make_unique<FolderTree>(kRootFolderIdText, rootFolderName(), kRootFolderIdText, false);
}

const QString& FolderTree::searchableName() const {
    if (!_searchableName) _searchableName = prepareForSearchMatch(name);
    return *_searchableName;
}

void FolderTree::forEachNode(const std::function<void(const FolderTree& node, int depth)>& f) const {
    walkDepthFirst(*this, [&](const FolderTree& node, int depth) {
        f(node, depth);
        return true;
    });
}

// --- counts and tests ---

int FolderTree::elementCount() const {
    int count = 0;
    forEachNode([&](const FolderTree& node, int) { count += int(node.credentials.size()); });
    return count;
}

int FolderTree::listItemCount() const {
    int count = 0;
    forEachNode([&](const FolderTree& node, int) { count += int(node.credentials.size() + node.subfolders.size()); });
    return count;
}

QStringList FolderTree::allSubFolderIds() const {
    QStringList ids;
    forEachNode([&](const FolderTree& node, int depth) {
        if (depth > 0) ids.append(node.id);
    });
    return ids;
}

CredentialList FolderTree::allElementsWhere(const std::function<bool(const CredentialElementState&)>& predicate) const {
    CredentialList result;
    forEachNode([&](const FolderTree& node, int) {
        for (const auto& element : node.credentials)
            if (predicate(*element)) result.push_back(element);
    });
    return result;
}

const FolderTree* FolderTree::getFolder(const QString& folderId) const {
    const FolderTree* found = nullptr;
    walkDepthFirst(*this, [&](const FolderTree& node, int depth) {
        if (depth > 0 && node.id == folderId) found = &node;
        return found == nullptr;
    });
    return found;
}

bool FolderTree::_anyCredential(const std::function<bool(const CredentialElementState&)>& predicate) const {
    bool found = false;
    walkDepthFirst(*this, [&](const FolderTree& node, int) {
        for (const auto& element : node.credentials)
            if (predicate(*element)) found = true;
        return !found;
    });
    return found;
}

namespace {

const InternetAccountState* asInternetAccount(const CredentialElementState& element) {
    return element.kind() == CredentialKind::internetAccount ? static_cast<const InternetAccountState*>(&element)
                                                             : nullptr;
}

}  // namespace

bool FolderTree::hasAtLeastOneSharedElement() const {
    return _anyCredential([](const CredentialElementState& e) { return e.isShared(); });
}

bool FolderTree::hasAtLeastOneNonSharedElement() const {
    return _anyCredential([](const CredentialElementState& e) { return !e.isShared(); });
}

bool FolderTree::hasAtLeastOnePassword() const {
    return _anyCredential([](const CredentialElementState& e) {
        const auto* account = asInternetAccount(e);
        return account && account->hasPassword();
    });
}

bool FolderTree::hasAtLeastOneTotp() const {
    return _anyCredential([](const CredentialElementState& e) {
        const auto* account = asInternetAccount(e);
        return account && account->totp.has_value();
    });
}

// --- flattening ---

namespace {

void addCredentialRows(FolderRows& rows, const FolderTree& node, int depth, const QSet<QString>& forced) {
    for (const auto& element : node.credentials) {
        const bool isForced = forced.contains(element->id);
        rows.push_back({element, depth, !isForced, isForced});
    }
}

// The rows of every folder below the walk's top node, at depth 0 for its own sub-folders, each
// followed by its credentials and its sub-folders unless it is folded. One pass over the walk,
// not one call per folder: another user of a shared vault decides how deep the folders go.
template <class Folded>
void _reduceToFlatFoldersAndItemList(FolderRows& rows, const FlatWalk& walk, const QSet<QString>& forced,
                                     const Folded& folded) {
    std::size_t i = 1;
    while (i < walk.nodes.size()) {
        const FolderTree& node = *walk.nodes[i];
        const int depth = walk.depths[i] - 1;
        const bool isForced = forced.contains(node.id);
        const bool isFolded = folded(i);
        rows.push_back({walk.row(i), depth, isFolded, isForced});
        if (isFolded) {
            i += std::size_t(walk.below[i]) + 1;
            continue;
        }
        addCredentialRows(rows, node, depth + 1, forced);
        ++i;
    }
}

}  // namespace

FolderRows FolderTree::getFlatListOfFoldersAndItems(const QSet<QString>& foldedFolderIds) const {
    const FlatWalk walk(*this);
    // Exactly one credential left (after a search, say): the folders down to it and its tile open.
    const QSet<QString> forced = walk.elements[0] == 1 ? walk._firstElementPath() : QSet<QString>{};
    auto folded = [&](std::size_t i) {
        return !forced.contains(walk.nodes[i]->id) && foldedFolderIds.contains(walk.nodes[i]->id);
    };
    // Exactly as many rows as shown: every item but the contents of the folded folders.
    std::size_t count = std::size_t(walk.items[0]);
    for (std::size_t i = 1; i < walk.nodes.size();) {
        if (!folded(i)) {
            ++i;
            continue;
        }
        count -= std::size_t(walk.items[i]);
        i += std::size_t(walk.below[i]) + 1;
    }
    FolderRows rows;
    rows.reserve(count);
    addCredentialRows(rows, *this, 0, forced);
    _reduceToFlatFoldersAndItemList(rows, walk, forced, folded);
    return rows;
}

void FolderTree::reduceToFlatFoldersList(FolderRows& list, int depth) const {
    const FlatWalk walk(*this);
    list.reserve(list.size() + walk.nodes.size());
    for (std::size_t i = 0; i < walk.nodes.size(); ++i)
        list.push_back({walk.row(i), depth + walk.depths[i], false, true});
}

}  // namespace kelvaro
