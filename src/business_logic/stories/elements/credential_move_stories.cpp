// Moving and sharing one credential from its menu, and the folders the picker must not offer.
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "business_logic/stories/elements/folder_stories.h"
#include "business_logic/stories/elements/folder_story_rules.h"

#include <stdexcept>

namespace kelvaro {

using namespace element_stories;

// Asks for the target, checks the user's rights in the current vault, then moves and synchronises.
// The body captures the parameters by reference; they stay valid because this coroutine's frame
// waits until the story has ended.
QCoro::Task<void> storyMoveCredential(std::shared_ptr<DeviceEnvironment> environment,
                                      std::shared_ptr<const CredentialElementState> element,
                                      MoveCredentialCallbacks cb) {
    StoryBody body = [&](StoryScope& scope) -> QCoro::Task<void> {
        if (!cb.pickFolder) co_return;
        auto pick = cb.pickFolder(CredentialElements{element});
        const std::shared_ptr<const FolderForDisplay> target = co_await std::move(pick);
        if (!target) co_return;
        // A target that already holds the element, or is the element itself, ends the story
        // quietly before the vault is looked at.
        if (element->parentID == target->id || element->id == target->id) co_return;
        const auto current = requireCurrent(*environment);
        // The level is read after the picker has closed, not taken from what the picker offered.
        // This refusal is the one that tells the user through a callback of its own.
        if (isSharedTarget(*target) && !mayAddTo(levelOn(*environment, current, target->id))) {
            call(cb.onNoWriteAccess);
            co_return;
        }
        // Only an owner takes an element out of a shared vault; an editor moves it within.
        if (inSharedVault(element->id)) {
            // For S/a moved to S/f both ids lie in one shared vault, so a level that allows
            // moveWithin is enough. For S/a moved to T/f, within is false and a user who is not an
            // owner stops here, without a callback.
            const AccessLevel level = levelOn(*environment, current, element->id);
            const bool within = sameSharedVault(element->id, target->id) &&
                                AccessPolicy::allows(level, SharedVaultOperation::moveWithin);
            if (!isOwner(level) && !within) co_return;
        }
        beginWork(scope);
        // Queued and shown first; a move the vault refuses (offline, say) fails here.
        auto move = moveCredential(*environment, current, element, target->id, false);
        co_await std::move(move);
        // The move is awaited before the synchronisation starts: a refused move throws above and
        // nothing is synchronised, while a failure from here on concerns a change the vault
        // already holds.
        auto sync = synchroniseHeldChange(scope, *environment, current, [&] {
            // Either end of the move counts: for an element outside shared vaults going into a
            // shared folder, the flag is false || true, so true.
            return synchroniseChanged(*environment, current, inSharedVault(element->id) || isSharedTarget(*target));
        });
        co_await std::move(sync);
        call(cb.onSuccess);
    };
    auto story = runStory(startQuiet("storyMoveCredential", environment), std::move(body),
                          ownFailureOr(cb.onError, cb.onKnownError));
    co_await std::move(story);
}

QCoro::Task<void> storyShareCredential(std::shared_ptr<DeviceEnvironment> environment,
                                       std::shared_ptr<const CredentialElementState> element,
                                       ShareCredentialCallbacks cb) {
    StoryBody body = [&](StoryScope& scope) -> QCoro::Task<void> {
        if (!cb.confirm) co_return;
        auto confirm = cb.confirm();
        if (!co_await std::move(confirm)) co_return;
        const auto current = requireCurrent(*environment);
        scope.startSync();
        const QString id = element->id;
        const QString parentId = element->parentID;
        const CredentialKind kind = element->kind();
        // Thrown inside the body, so a folder handed in by mistake takes the same failure path as
        // a share that fails.
        if (kind == CredentialKind::folder) throw std::invalid_argument("a folder is not shared as a credential");
        std::optional<QString> displayName;
        // The vault says whether a name is needed. When it is not, displayName stays empty and is
        // passed on as such, without a question.
        if (readVault(*environment, current, [](const auto& vault) { return vault.sharingNeedsMemberName(); })) {
            if (!cb.askDisplayName) co_return;
            auto ask = cb.askDisplayName(environment->vaultListStates->currentVaultNameState.value());
            displayName = co_await std::move(ask);
            // An absent name means the question was not answered, and nothing is shared. A name
            // that is present but blank is not stopped here.
            if (!displayName) co_return;
        }
        // One operation does the whole share, so unlike a move there is no separate
        // synchronisation to settle: a failure throws past finish and onSuccess.
        auto share = onVault(*environment, current,
                             [&](auto& vault) { return vault.shareCredential(kind, id, parentId, displayName); });
        co_await std::move(share);
        scope.finish();
        call(cb.onSuccess);
    };
    auto story = runStory(startQuiet("storyShareCredential", environment), std::move(body),
                          ownFailureOr(cb.onError, cb.onKnownError));
    co_await std::move(story);
}

namespace {

// The user's level on an id of the current vault; without one, nothing may be written.
AccessLevel levelOrReader(const DeviceEnvironment& environment, const QString& id) {
    // Outside shared vaults the user owns everything, so the answer needs no vault and holds even
    // when none is open.
    if (!inSharedVault(id)) return AccessLevel::OwnerAccess;
    const auto current = environment.roots->currentVault.value();
    if (!current) return AccessLevel::ReaderAccess;
    // The states that feed the picker can outlive the orchestrator they came from. Falling back to
    // reader refuses the folder rather than letting the exception break the picker; exceptions
    // that are not logic errors still pass through.
    try {
        return levelOn(environment, *current, id);
    } catch (const std::logic_error&) {
        return AccessLevel::ReaderAccess;  // the orchestrator is gone: a rebuild follows
    }
}

// The folders one element may not be moved into.
QSet<QString> _getRestrictedFoldersForItem(const DeviceEnvironment& environment, const CredentialElementState& element,
                                           const FolderRows& rows) {
    // Starts with what is refused to every element, its own id and its present folder, then adds a
    // folder's own subfolders, then the rows that one of the sharing cases below refuses.
    QSet<QString> restricted;
    restricted << element.id << element.parentID;
    const auto* folder = dynamic_cast<const FolderState*>(&element);
    const auto* folderRow = dynamic_cast<const FolderForDisplay*>(&element);
    const auto tree = environment.folderTreeStates->filteredCredentials.value();
    // node is a plain pointer into the tree, which the local variable tree has to keep alive until
    // the last test. It is null for anything but a FolderState, and when there is no tree.
    const FolderTree* node = folder && tree ? tree->getFolder(element.id) : nullptr;
    // A folder moved below itself would make a loop, so the folders under it are refused. A
    // FolderState takes them from the root tree, not from the filtered one, which a filter may
    // have shortened.
    if (folderRow) {
        for (const QString& id : folderRow->childrenFolderIds) restricted << id;
    } else if (folder) {
        if (const auto whole = environment.folderTreeStates->rootFolderTreeState.value())
            if (const FolderTree* own = whole->getFolder(element.id))
                for (const QString& id : own->allSubFolderIds()) restricted << id;
    }
    // Rows without an element are skipped. Ids go into a set, so a row refused for several reasons
    // does no harm.
    const auto addRows = [&](const auto& refused) {
        for (const auto& row : rows)
            if (row.element && refused(row.element->id)) restricted << row.element->id;
    };
    // The test on the id comes first: a folder outside shared vaults is never refused here,
    // whatever the state of the current vault.
    const auto notWritable = [&](const QString& id) {
        return inSharedVault(id) && !mayAddTo(levelOrReader(environment, id));
    };

    // A shared vault never goes into a shared vault.
    if (element.isOneElementSharedVault || (folder && folder->isSharedVault)) {
        restricted << ElementIDX::elementIDInSharedVault(element.parentID);
        addRows([](const QString& id) { return inSharedVault(id); });
        return restricted;
    }
    // These cases follow the rule storyMoveCredential applies. Take S/a and the rows b, S/f and
    // T/g: a user who may add but is not an owner is refused b and T/g and keeps S/f; an owner
    // loses just the shared folders he may not add to; a user who may not add loses every row.
    if (inSharedVault(element.id)) {
        const AccessLevel level = levelOrReader(environment, element.id);
        if (isOwner(level))
            addRows(notWritable);
        else if (mayAddTo(level))
            addRows([&](const QString& id) { return !sameSharedVault(id, element.id); });
        else
            addRows([](const QString&) { return true; });
        return restricted;
    }
    // A folder holding a shared element would put a shared vault inside a shared vault.
    if (node && node->hasAtLeastOneSharedElement())
        addRows([](const QString& id) { return inSharedVault(id); });
    else
        addRows(notWritable);
    return restricted;
}

}  // namespace

// Unites the refusals of all elements, so a folder is offered only when each element can go there.
// With one element from folder A and one from folder B, both A and B are refused. Null elements
// are skipped, and an empty selection restricts nothing.
QSet<QString> useUnusableFoldersForPicker(const DeviceEnvironment& environment, const CredentialElements& elements) {
    QSet<QString> restricted;
    // Read once, so that all elements are judged against the same list of folders.
    const FolderRows rows = environment.folderTreeStates->flatFolderListState.value();
    for (const auto& element : elements)
        if (element) restricted.unite(_getRestrictedFoldersForItem(environment, *element, rows));
    return restricted;
}

}  // namespace kelvaro
