#include "business_logic/business_to_ui_model/tree/folder_tree.h"

#include "business_logic/services/helpers/search.h"

namespace kelvaro {

namespace {

QString& rootFolderNameSlot() {
    static QString name = QStringLiteral("Root folder");
    return name;
}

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

std::unique_ptr<FolderTree> FolderTree::initRoot() {
    return std::make_unique<FolderTree>(kRootFolderId, rootFolderName(), kRootFolderId, false);
}

const QString& FolderTree::searchableName() const {
    if (!_searchableName) _searchableName = prepareForSearchMatch(name);
    return *_searchableName;
}

std::shared_ptr<const FolderForDisplay> FolderTree::toFolderForDisplay() const {
    return std::make_shared<const FolderForDisplay>(id, name, parentID, isSharedVault, elementCount(), listItemCount(),
                                                    allSubFolderIds());
}

// --- counts and tests ---

int FolderTree::elementCount() const {
    int count = int(credentials.size());
    for (const auto& sub : subfolders) count += sub->elementCount();
    return count;
}

int FolderTree::listItemCount() const {
    int count = int(credentials.size() + subfolders.size());
    for (const auto& sub : subfolders) count += sub->listItemCount();
    return count;
}

QStringList FolderTree::allSubFolderIds() const {
    QStringList ids;
    for (const auto& sub : subfolders) {
        ids.append(sub->id);
        ids.append(sub->allSubFolderIds());
    }
    return ids;
}

CredentialList FolderTree::allElementsWhere(const std::function<bool(const CredentialElementState&)>& predicate) const {
    CredentialList result;
    for (const auto& element : credentials)
        if (predicate(*element)) result.push_back(element);
    for (const auto& sub : subfolders) {
        CredentialList below = sub->allElementsWhere(predicate);
        result.insert(result.end(), below.begin(), below.end());
    }
    return result;
}

const FolderTree* FolderTree::getFolder(const QString& folderId) const {
    for (const auto& sub : subfolders) {
        if (sub->id == folderId) return sub.get();
        if (const FolderTree* found = sub->getFolder(folderId)) return found;
    }
    return nullptr;
}

namespace {

template <class Predicate>
bool anyCredential(const FolderTree& node, const Predicate& predicate) {
    for (const auto& element : node.credentials)
        if (predicate(*element)) return true;
    for (const auto& sub : node.subfolders)
        if (anyCredential(*sub, predicate)) return true;
    return false;
}

const InternetAccountState* asInternetAccount(const CredentialElementState& element) {
    return element.kind() == CredentialKind::internetAccount ? static_cast<const InternetAccountState*>(&element)
                                                             : nullptr;
}

}  // namespace

bool FolderTree::hasAtLeastOneSharedElement() const {
    return anyCredential(*this, [](const CredentialElementState& e) { return e.isShared(); });
}

bool FolderTree::hasAtLeastOneNonSharedElement() const {
    return anyCredential(*this, [](const CredentialElementState& e) { return !e.isShared(); });
}

bool FolderTree::hasAtLeastOnePassword() const {
    return anyCredential(*this, [](const CredentialElementState& e) {
        const auto* account = asInternetAccount(e);
        return account && account->hasPassword();
    });
}

bool FolderTree::hasAtLeastOneTotp() const {
    return anyCredential(*this, [](const CredentialElementState& e) {
        const auto* account = asInternetAccount(e);
        return account && account->totp.has_value();
    });
}

// --- flattening ---

QStringList FolderTree::_firstElementPath() const {
    if (!credentials.empty()) return {credentials.front()->id};
    for (const auto& sub : subfolders) {
        if (sub->elementCount() > 0) {
            QStringList path{sub->id};
            path.append(sub->_firstElementPath());
            return path;
        }
    }
    return {};
}

FolderRows FolderTree::getFlatListOfFoldersAndItems(const QSet<QString>& foldedFolderIds) const {
    const QStringList forced = elementCount() == 1 ? _firstElementPath() : QStringList{};
    FolderRows rows;
    for (const auto& element : credentials) {
        const bool isForced = forced.contains(element->id);
        rows.push_back({element, 0, !isForced, isForced});
    }
    for (const auto& sub : subfolders) sub->_reduceToFlatFoldersAndItemList(rows, 0, foldedFolderIds, forced);
    return rows;
}

void FolderTree::_reduceToFlatFoldersAndItemList(FolderRows& rows, int depth, const QSet<QString>& folded,
                                                 const QStringList& forced) const {
    const bool isForced = forced.contains(id);
    const bool isFolded = !isForced && folded.contains(id);
    rows.push_back({toFolderForDisplay(), depth, isFolded, isForced});
    if (isFolded) return;
    for (const auto& element : credentials) {
        const bool elementForced = forced.contains(element->id);
        rows.push_back({element, depth + 1, !elementForced, elementForced});
    }
    for (const auto& sub : subfolders) sub->_reduceToFlatFoldersAndItemList(rows, depth + 1, folded, forced);
}

void FolderTree::reduceToFlatFoldersList(FolderRows& list, int depth) const {
    list.push_back({toFolderForDisplay(), depth, false, true});
    for (const auto& sub : subfolders) sub->reduceToFlatFoldersList(list, depth + 1);
}

}  // namespace kelvaro
