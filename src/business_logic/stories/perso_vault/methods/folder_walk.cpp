/*
 * Flattens a folder's tree into a list of steps, using its own stack instead of recursion. Both
 * overloads share one template, so the two kinds of vault state give the same order. The steps
 * hold shared pointers to the elements, so a caller can go on through the list while the vault's
 * state changes.
 */
#include "business_logic/stories/perso_vault/methods/folder_walk.h"

#include <QSet>

namespace kelvaro {

namespace {
template <class State>
void appendContent(const State& state, const QString& folderId, std::vector<FolderWalkStep>& steps) {
    using Kind = FolderWalkStep::Kind;
    for (const auto& account : state.listInternetAccountsWithParentID(folderId))
        steps.push_back({Kind::element, folderId, {}, account});
    for (const auto& account : state.listConnectorAccountsWithParentID(folderId))
        steps.push_back({Kind::element, folderId, {}, account});
    for (const auto& code : state.listCodesWithParentID(folderId)) steps.push_back({Kind::element, folderId, {}, code});
}

// Gives null when the state has no such folder; the enter step then carries a null element, which
// callers test for.
template <class State>
std::shared_ptr<const FolderState> folderOf(const State& state, const QString& id) {
    for (const auto& folder : state.folders)
        if (folder->id == id) return folder;
    return nullptr;
}

template <class State>
std::vector<FolderWalkStep> walk(const State& state, const QString& folderId) {
    using Kind = FolderWalkStep::Kind;
    std::vector<FolderWalkStep> steps;
    // The starting folder counts as visited, so a cycle back to it is cut. With A and B inside
    // each other, a walk from A gives enter A, enter B, leave B, leave A.
    QSet<QString> visited{folderId};
    struct Frame {
        QString id;
        std::vector<std::shared_ptr<const FolderState>> subfolders;
        std::size_t next = 0;
    };
    const auto root = folderOf(state, folderId);
    steps.push_back({Kind::enter, folderId, root ? root->parentID : QString(), root});
    appendContent(state, folderId, steps);
    std::vector<Frame> stack;
    stack.push_back({folderId, state.listFoldersWithParentID(folderId)});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.subfolders.size()) {
            steps.push_back({Kind::leave, top.id, {}, nullptr});
            stack.pop_back();
            continue;
        }
        // Advances the index before the push below, which may reallocate the stack and leave top
        // dangling.
        const auto sub = top.subfolders[top.next++];
        if (visited.contains(sub->id)) continue;
        visited.insert(sub->id);
        steps.push_back({Kind::enter, sub->id, top.id, sub});
        appendContent(state, sub->id, steps);
        stack.push_back({sub->id, state.listFoldersWithParentID(sub->id)});
    }
    return steps;
}
}  // namespace

std::vector<FolderWalkStep> walkFolder(const PersoVaultStateUnlocked& state, const QString& folderId) {
    return walk(state, folderId);
}

std::vector<FolderWalkStep> walkFolder(const ProVaultStateUnlocked& state, const QString& folderId) {
    return walk(state, folderId);
}

}  // namespace kelvaro
