// Folder stories: create, rename, delete, move and share a folder, and whether its menu offers
// sharing.
#include "business_logic/stories/elements/folder_stories.h"

#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "business_logic/stories/elements/folder_story_rules.h"

#include <stdexcept>

namespace kelvaro {

using namespace element_stories;

namespace {

// The folders the vault shows.
QSet<QString> folderIdsShown(const DeviceEnvironment& environment) {
    // Taken as a snapshot before a creation, so that showsNewFolder can tell the folder just made
    // from those already there.
    QSet<QString> ids;
    for (const auto& folder : environment.vaultListStates->folderListState.value()) ids << folder->id;
    return ids;
}

// Whether the vault shows a folder of that name in that parent that it did not show before.
bool showsNewFolder(const DeviceEnvironment& environment, const QSet<QString>& before, const QString& name,
                    const QString& parentId) {
    // Name and parent alone do not prove a creation, since a folder may already have both. If
    // "Bank" existed in the same parent before the call, its id is in the snapshot and it is
    // passed over; only a "Bank" with an unknown id counts.
    for (const auto& folder : environment.vaultListStates->folderListState.value())
        if (!before.contains(folder->id) && folder->name == name && folder->parentID == parentId) return true;
    return false;
}

// Tells storyRenameFolder whether a failed rename took effect all the same. The id settles which
// folder to look at, so no earlier snapshot is needed; an id the vault does not show gives false,
// and the failure is then rethrown.
bool showsFolderNamed(const DeviceEnvironment& environment, const QString& folderId, const QString& name) {
    for (const auto& folder : environment.vaultListStates->folderListState.value())
        if (folder->id == folderId) return folder->name == name;
    return false;
}

}  // namespace

QCoro::Task<void> storyCreateFolder(std::shared_ptr<DeviceEnvironment> environment, QString name, QString parentId,
                                    FolderCallbacks cb) {
    // The body captures the parameters by reference. They live in this coroutine's frame, which
    // must outlast the story: the co_await at the end ensures that, so the story must not be
    // started without being awaited here.
    StoryBody body = [&](StoryScope& scope) -> QCoro::Task<void> {
        const auto current = requireCurrent(*environment);
        // Must come before the creation: taken afterwards, the snapshot would hold the new folder
        // and showsNewFolder could not find it.
        const QSet<QString> before = folderIdsShown(*environment);
        std::exception_ptr failure;
        try {
            auto create =
                onFolders(*environment, current, [&](auto& vault) { return vault.createFolder(name, parentId); });
            co_await std::move(create);
        } catch (...) {
            // Kept instead of handled here, because what the vault shows decides below whether
            // this is a real failure.
            failure = std::current_exception();
        }
        // The vault synchronises by itself: a failure after the folder was made shows it anyway.
        if (failure && !showsNewFolder(*environment, before, name, parentId)) std::rethrow_exception(failure);
        // Reached with a null failure when all went well, or with the caught one when the folder
        // is shown despite it. In both cases the user gets onSuccess, as the folder exists on
        // screen.
        endHeldChange(scope, *environment, current, failure);
        call(cb.onSuccess);
    };
    auto story = runStory({.name = QStringLiteral("storyCreateFolder"), .sync = true, .environment = environment},
                          std::move(body), plainError(cb.onError));
    co_await std::move(story);
}

QCoro::Task<void> storyRenameFolder(std::shared_ptr<DeviceEnvironment> environment, QString folderId, QString name,
                                    FolderCallbacks cb) {
    StoryBody body = [&](StoryScope& scope) -> QCoro::Task<void> {
        const auto current = requireCurrent(*environment);
        std::exception_ptr failure;
        try {
            auto rename =
                onFolders(*environment, current, [&](auto& vault) { return vault.editFolderName(folderId, name); });
            co_await std::move(rename);
        } catch (...) {
            failure = std::current_exception();
        }
        // Same rule as for a creation: the error only counts when the folder does not carry the
        // requested name.
        if (failure && !showsFolderNamed(*environment, folderId, name)) std::rethrow_exception(failure);
        endHeldChange(scope, *environment, current, failure);
        call(cb.onSuccess);
    };
    auto story = runStory({.name = QStringLiteral("storyRenameFolder"), .sync = true, .environment = environment},
                          std::move(body), plainError(cb.onError));
    co_await std::move(story);
}

QCoro::Task<void> storyDeleteFolder(std::shared_ptr<DeviceEnvironment> environment, QString folderId,
                                    DeleteFolderCallbacks cb) {
    StoryBody body = [&](StoryScope& scope) -> QCoro::Task<void> {
        {
            // The folder pointer is obtained from the tree, so both stay inside this block.
            // Nothing from it is used after the wait for the user's answer, during which the state
            // may be replaced.
            const auto tree = environment->folderTreeStates->rootFolderTreeState.value();
            const FolderTree* folder = tree ? tree->getFolder(folderId) : nullptr;
            if (!folder) throw std::runtime_error("no folder of that id in the vault's tree");
            // A one-time-password secret is never deleted along with its folder.
            if (folder->hasAtLeastOneTotp()) {
                // Comes before the confirmation, so the user is not asked about a deletion that
                // will be refused. The check covers the whole folder: one such account is enough
                // to stop it.
                call(cb.onHasTotp);
                co_return;
            }
        }
        // A missing confirm callback counts as a refusal: nothing is deleted, and neither onError
        // nor onSuccess is called.
        if (!cb.confirm) co_return;
        auto confirm = cb.confirm();
        if (!co_await std::move(confirm)) co_return;
        beginWork(scope);
        const auto current = requireCurrent(*environment);
        // The arguments false and true mean no synchronisation but a state rebuild: the folder
        // disappears at once, and the synchronisation is left to the separate step below.
        auto deletion =
            onFolders(*environment, current, [&](auto& vault) { return vault.deleteFolder(folderId, false, true); });
        co_await std::move(deletion);
        auto sync = synchroniseHeldChange(scope, *environment, current, [&] {
            return synchroniseChanged(*environment, current, inSharedVault(folderId));
        });
        co_await std::move(sync);
        call(cb.onSuccess);
    };
    auto story = runStory(startQuiet("storyDeleteFolder", environment), std::move(body), plainError(cb.onError));
    co_await std::move(story);
}

QCoro::Task<void> storyMoveFolder(std::shared_ptr<DeviceEnvironment> environment,
                                  std::shared_ptr<const FolderForDisplay> folder, MoveFolderCallbacks cb) {
    StoryBody body = [&](StoryScope& scope) -> QCoro::Task<void> {
        if (!cb.pickFolder) co_return;
        // The picker takes a list of elements, so the folder goes in as a list of one.
        auto pick = cb.pickFolder(CredentialElements{folder});
        const std::shared_ptr<const FolderForDisplay> target = co_await std::move(pick);
        if (!target) co_return;
        // Already in that parent, or the target is the folder itself: there is nothing to move, so
        // the story ends without any callback and without beginning work.
        if (folder->parentID == target->id || *folder == *target) co_return;
        const auto current = requireCurrent(*environment);
        // The level is read only for a shared target; any other folder of the vault passes without
        // a check. This concerns the right to add at the destination, while the check further down
        // concerns the right to take away from the source.
        if (isSharedTarget(*target) && !mayAddTo(levelOn(*environment, current, target->id))) {
            call(cb.onNoWriteAccess);
            co_return;
        }
        beginWork(scope);
        // Only an owner takes a folder out of a shared vault; an editor moves it within.
        if (inSharedVault(folder->id) && !isOwner(levelOn(*environment, current, folder->id)) &&
            !sameSharedVault(folder->id, target->id)) {
            call(cb.onCannotLeaveSharedVault);
            co_return;
        }
        auto move = onFolders(*environment, current,
                              [&](auto& vault) { return vault.moveFolder(folder->id, target->id, false, true); });
        co_await std::move(move);
        // Either end being shared is enough to flag the change as touching a shared vault: moving
        // an unshared folder into one counts as much as moving a folder out.
        auto sync = synchroniseHeldChange(scope, *environment, current, [&] {
            return synchroniseChanged(*environment, current, inSharedVault(folder->id) || isSharedTarget(*target));
        });
        co_await std::move(sync);
        call(cb.onSuccess);
    };
    auto story = runStory(startQuiet("storyMoveFolder", environment), std::move(body),
                          ownFailureOr(cb.onError, cb.onKnownError));
    co_await std::move(story);
}

QCoro::Task<void> storyShareFolder(std::shared_ptr<DeviceEnvironment> environment,
                                   std::shared_ptr<const FolderForDisplay> folder, ShareFolderCallbacks cb) {
    StoryBody body = [&](StoryScope& scope) -> QCoro::Task<void> {
        if (!cb.confirm) co_return;
        auto confirm = cb.confirm();
        if (!co_await std::move(confirm)) co_return;
        const auto current = requireCurrent(*environment);
        // The vault itself says whether a member name is needed, so the story need not know which
        // kind of vault it is.
        const bool asksName =
            readVault(*environment, current, [](const auto& vault) { return vault.sharingNeedsMemberName(); });
        std::optional<QString> displayName;
        if (asksName) {
            if (!cb.askDisplayName) co_return;
            // The current vault's name is offered as the proposal.
            auto ask = cb.askDisplayName(environment->vaultListStates->currentVaultNameState.value());
            displayName = co_await std::move(ask);
        }
        beginWork(scope);
        // An empty name means a cancelled request only when one was asked for. When the vault
        // needs none, displayName stays empty and sharing goes on with it.
        if (asksName && !displayName) co_return;
        auto share = onFolders(*environment, current, [&](auto& vault) {
            return vault.shareFolder(folder->id, folder->name, folder->parentID, displayName);
        });
        co_await std::move(share);
        // Unlike the delete and move stories, this one has no separate synchronisation step:
        // shareFolder takes no withSync argument, and the scope is finished as soon as it returns.
        scope.finish();
        call(cb.onSuccess);
    };
    // The program's own failures have a text the screen shows; the others its generic one.
    auto story = runStory(startQuiet("storyShareFolder", environment), std::move(body),
                          ownFailureOr(cb.onError, cb.onKnownError));
    co_await std::move(story);
}

// Decides from the state alone, without asking the vault. The id test comes first, so a folder
// inside a shared vault is refused without looking at the tree.
bool useCanShareFolder(const DeviceEnvironment& environment, const FolderForDisplay& folder) {
    if (inSharedVault(folder.id)) return false;
    const auto tree = environment.folderTreeStates->filteredCredentials.value();
    const FolderTree* node = tree ? tree->getFolder(folder.id) : nullptr;
    // A folder absent from the tree, or no tree at all, counts as holding nothing shared, so
    // sharing is offered.
    return !node || !node->hasAtLeastOneSharedElement();
}

}  // namespace kelvaro
