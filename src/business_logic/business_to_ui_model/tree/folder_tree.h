#pragma once
// The current vault's folders and credentials as a tree: built from the element lists under a
// filter, narrowed in place by a search, then flattened into the rows of the credential list
// or of the folder picker. A published tree is never changed; a fold that leaves everything it
// shows as it was publishes the same tree again.

#include "business_logic/business_state/element_states/credential_elements.h"
#include "business_logic/business_to_ui_model/lists/shown_internet_account.h"
#include "business_logic/business_to_ui_model/tree/credential_filter.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

class ErrorReporter;

using CredentialList = std::vector<std::shared_ptr<const CredentialElementState>>;
using FolderRows = std::vector<CredentialElementWithDepthAndFoldState>;

// The root folder's id as text (element_id.h has it as a C string: one name, one definition).
inline const QString kRootFolderIdText = QStringLiteral("0_0");

// The display name of the root folder; the application frame sets it for the interface
// language ("Dossier racine" in French, "Root folder" otherwise, the initial value).
const QString& rootFolderName();
void setRootFolderName(const QString& name);

// One node: the root or a folder.
class FolderTree {
public:
    FolderTree(QString id, QString name, QString parentID, bool isSharedVault);
    // Takes the tree apart without recursion: another user of a shared vault decides its depth.
    ~FolderTree();
    FolderTree(const FolderTree&) = delete;
    FolderTree& operator=(const FolderTree&) = delete;

    // A new empty root: id "0_0", named rootFolderName(), its own parent.
    static std::unique_ptr<FolderTree> initRoot();

    const QString id;
    const QString name;
    const QString parentID;                               // "0_0" for the root and the top-level folders
    const bool isShared;                                  // the folder lies inside a shared vault
    const bool isSharedVault;                             // the folder is a shared vault's root folder
    std::vector<std::unique_ptr<FolderTree>> subfolders;  // sorted by name
    CredentialList credentials;  // internet accounts, secure codes and connector accounts, sorted by name

    // The name as a search sees it; computed once.
    const QString& searchableName() const;

    // Narrows the tree to what the search text finds. A text holding "/" names a folder path:
    // "a/b" looks for b directly inside any folder whose name holds a, "/a" anchors the path at
    // this node, "a/" keeps whole every folder whose name holds a. A text that normalises to
    // nothing changes nothing. An address that cannot be read is reported to the reporter.
    void formatAndApplySearch(const QString& search, const CredentialFilter& filter,
                              std::shared_ptr<ErrorReporter> reporter);

    // The rows of the credential list. When the tree holds exactly one credential, the folders
    // leading to it and its own tile are opened whatever the folded set says.
    FolderRows getFlatListOfFoldersAndItems(const QSet<QString>& foldedFolderIds) const;
    // The rows of the folder picker: this node, then every folder below, all unfolded.
    void reduceToFlatFoldersList(FolderRows& list, int depth) const;

    // The folder with that id below this node (depth first), or null.
    const FolderTree* getFolder(const QString& folderId) const;
    // Every folder below: each sub-folder followed by its own descendants.
    QStringList allSubFolderIds() const;
    // The matching credentials of this node, then of each sub-folder in order.
    CredentialList allElementsWhere(const std::function<bool(const CredentialElementState&)>& predicate) const;

    // Credentials here and below.
    int elementCount() const;
    // Credentials and folders here and below.
    int listItemCount() const;
    bool hasAtLeastOneSharedElement() const;
    bool hasAtLeastOneNonSharedElement() const;
    bool hasAtLeastOnePassword() const;
    bool hasAtLeastOneTotp() const;

    // Every node of the tree, walked without recursion: f(node, depth) for this node (depth 0)
    // and then each folder below, depth first, sub-folders in order.
    void forEachNode(const std::function<void(const FolderTree& node, int depth)>& f) const;

private:
    bool _anyCredential(const std::function<bool(const CredentialElementState&)>& predicate) const;

    mutable std::optional<QString> _searchableName;
};

// The tree of the given lists under the filter. Elements and folders whose parent is unknown,
// and folders that cannot be reached from the root (parent cycles), are placed at the root.
std::unique_ptr<FolderTree> buildFilteredFolderTree(
    const std::vector<std::shared_ptr<const ConnectorAccountState>>& connectorAccounts, const CredentialFilter& filter,
    const std::vector<std::shared_ptr<const FolderState>>& folders, const InternetAccountList& internetAccounts,
    const std::vector<std::shared_ptr<const SecureCodeState>>& secureCodes);

// The same tree in the order of the lists; sortFolderTree puts every node in name order. A
// search keeps the order it finds, so it may run before or after the sort.
std::unique_ptr<FolderTree> buildUnsortedFolderTree(
    const std::vector<std::shared_ptr<const ConnectorAccountState>>& connectorAccounts, const CredentialFilter& filter,
    const std::vector<std::shared_ptr<const FolderState>>& folders, const InternetAccountList& internetAccounts,
    const std::vector<std::shared_ptr<const SecureCodeState>>& secureCodes);
void sortFolderTree(FolderTree& root);

// The same two with the root named as given: the root's usual name belongs to the UI thread,
// and a worker may build a tree ahead.
std::unique_ptr<FolderTree> buildFilteredFolderTree(
    const std::vector<std::shared_ptr<const ConnectorAccountState>>& connectorAccounts, const CredentialFilter& filter,
    const std::vector<std::shared_ptr<const FolderState>>& folders, const InternetAccountList& internetAccounts,
    const std::vector<std::shared_ptr<const SecureCodeState>>& secureCodes, const QString& rootName);
std::unique_ptr<FolderTree> buildUnsortedFolderTree(
    const std::vector<std::shared_ptr<const ConnectorAccountState>>& connectorAccounts, const CredentialFilter& filter,
    const std::vector<std::shared_ptr<const FolderState>>& folders, const InternetAccountList& internetAccounts,
    const std::vector<std::shared_ptr<const SecureCodeState>>& secureCodes, const QString& rootName);

// The tree built from the former lists under the filter, followed to the current lists when
// they differ only in what the tree does not place by (a strength that arrived, a password, a
// name): the former tree itself when every element is the very same and every folder reads the
// same, else its copy with each credential taken from the same position of the current lists,
// the folders that hold a renamed element sorted again as a build sorts them; no build either
// way. Null when the folders, an element's id, parent or sharing, or what the filter reads differ.
std::shared_ptr<const FolderTree> rebindFolderTree(
    const std::shared_ptr<const FolderTree>& built, const CredentialFilter& filter,
    const std::vector<std::shared_ptr<const FolderState>>& formerFolders,
    const std::vector<std::shared_ptr<const FolderState>>& folders,
    const std::vector<std::shared_ptr<const ConnectorAccountState>>& formerConnectorAccounts,
    const std::vector<std::shared_ptr<const ConnectorAccountState>>& connectorAccounts,
    const InternetAccountList& formerInternetAccounts, const InternetAccountList& internetAccounts,
    const std::vector<std::shared_ptr<const SecureCodeState>>& formerSecureCodes,
    const std::vector<std::shared_ptr<const SecureCodeState>>& secureCodes);

// Whether two folder lists make the same nodes: the same ids, names, parents and shared-vault
// marks in the same order (a fold makes every folder state anew).
bool sameFolderPlaces(const std::vector<std::shared_ptr<const FolderState>>& former,
                      const std::vector<std::shared_ptr<const FolderState>>& now);

// The search text as the tree searches it: each piece between two "/" normalised, the "/"
// kept. An empty result searches nothing.
QString normaliseSearch(const QString& search);

}  // namespace kelvaro
