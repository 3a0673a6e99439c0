// Deleting or moving the credentials of the multiple selection: one element after the other,
// without synchronisation in between, then one synchronisation.
#include "business_logic/business_state/element_states/connector_account_state.h"
#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/stories/elements/folder_stories.h"
#include "business_logic/stories/elements/folder_story_rules.h"

#include <stdexcept>

namespace kelvaro {

using namespace element_stories;

namespace {

// Returns a copy, so the stories loop over a fixed list even if the user changes the selection
// while they wait for a dialog or an operation. A missing selection is a programming error and
// throws, unlike a cancelled dialog, which ends quietly.
CredentialElements selectedOf(const CredentialSelectionState* selection) {
    if (!selection || !selection->valueNotifier.value()) throw std::logic_error("no credential selection");
    return *selection->valueNotifier.value();
}

// Looks at the whole selection and skips null entries; its answer goes to synchroniseChanged once
// the loop is over.
bool anyInSharedVault(const CredentialElements& elements) {
    for (const auto& element : elements)
        if (element && inSharedVault(element->id)) return true;
    return false;
}

// The selection's own failure of one element: the program's own exceptions are reported and
// the others go on; anything else ends the story.
StoryFailure reportedOrRethrown(const StoryScope& scope, const QString& tag, std::exception_ptr error) {
    // An empty StoryFailure marks an exception that is not the program's own. It is rethrown
    // before the report, which leaves the caller's loop at once: the remaining elements are not
    // tried.
    StoryFailure failure = storyFailureOf(error);
    if (!failure) std::rethrow_exception(error);
    reportStoryFailure(scope.environment(), tag, error, {});
    return failure;
}

// Deletes one element through the call for its kind, passing false so that no synchronisation runs
// between elements. The caller checks ownership first; nothing here does.
QCoro::Task<void> deleteOne(const DeviceEnvironment& environment, CurrentVault current,
                            std::shared_ptr<const CredentialElementState> element) {
    const QString id = element->id;
    switch (element->kind()) {
        case CredentialKind::connectorAccount: {
            // The partner's answer is not looked at here: an account it keeps stays in the vault.
            auto connector = std::dynamic_pointer_cast<const ConnectorAccountState>(element);
            // This wrapper awaits the deletion and drops its result, so that the outer task
            // carries no value, like those of the other kinds. An exception still passes through
            // to the caller.
            auto deletion = onVault(environment, current, [&](auto& vault) -> QCoro::Task<void> {
                auto task = vault.deleteConnectorAccount(connector, false);
                co_await std::move(task);
            });
            co_await std::move(deletion);
            co_return;
        }
        case CredentialKind::internetAccount: {
            auto deletion =
                onVault(environment, current, [&](auto& vault) { return vault.deleteInternetAccount(id, false); });
            co_await std::move(deletion);
            co_return;
        }
        case CredentialKind::secureCode: {
            auto deletion =
                onVault(environment, current, [&](auto& vault) { return vault.deleteSecureCode(id, false); });
            co_await std::move(deletion);
            co_return;
        }
        // storyDeleteSelected leaves folders out before calling, so this case only completes the
        // switch.
        case CredentialKind::folder:
            co_return;
    }
}

}  // namespace

QCoro::Task<void> storyDeleteSelected(std::shared_ptr<DeviceEnvironment> environment,
                                      std::shared_ptr<CredentialSelectionState> selection, DeleteSelectedCallbacks cb) {
    static const QString kTag = QStringLiteral("storyDeleteSelected");
    StoryBody body = [&](StoryScope& scope) -> QCoro::Task<void> {
        const CredentialElements selected = selectedOf(selection.get());
        // The cast gives null for the other kinds and for null entries, so only internet accounts
        // are checked for a one-time-password secret. A single one blocks the whole selection,
        // before the user is asked to confirm.
        std::vector<std::shared_ptr<const InternetAccountState>> accounts;
        for (const auto& element : selected)
            if (auto account = std::dynamic_pointer_cast<const InternetAccountState>(element))
                accounts.push_back(account);
        if (InternetAccountListX::hasAtLeastOneTotp(accounts)) {
            call(cb.onHasTotp);
            co_return;
        }
        if (!cb.confirm) co_return;
        auto confirm = cb.confirm();
        if (!co_await std::move(confirm)) co_return;
        const auto current = requireCurrent(*environment);
        beginWork(scope);

        DeletionFailures failures;
        int attempted = 0;
        for (const auto& element : selected) {
            // Null entries and folders are skipped without being counted as attempts, so they
            // weigh neither for nor against the result below.
            if (!element || element->kind() == CredentialKind::folder) continue;
            // Read now: the level may have changed while the earlier elements were deleted.
            if (!isOwner(levelOn(*environment, current, element->id))) {
                // Called once per element, so three elements the user does not own give three
                // calls. They do not count as attempts either.
                call(cb.onNotAllowed);
                continue;
            }
            // Counted before the try, so that a failed deletion is included and the comparison
            // with failures below holds.
            ++attempted;
            std::exception_ptr error;
            try {
                auto deletion = deleteOne(*environment, current, element);
                co_await std::move(deletion);
            } catch (...) {
                error = std::current_exception();
            }
            // One of the program's own failures is recorded and the loop goes on. Any other
            // exception leaves the story from here, before the synchronisation and the reset of
            // the selection.
            if (error) failures.emplace_back(element, reportedOrRethrown(scope, kTag, error));
        }
        // Nothing was deleted (nothing deletable selected, or every deletion tried failed): that
        // is a failure to say, not a silent end; the selection stays for another try.
        if (int(failures.size()) == attempted) {
            scope.fail();
            call(cb.onError);
            co_return;
        }
        if (!failures.empty() && cb.onPartialFailure) cb.onPartialFailure(failures);
        // Runs after a partial failure too, since the deletions that worked still have to be sent.
        auto sync = synchroniseHeldChange(scope, *environment, current, [&] {
            return synchroniseChanged(*environment, current, anyInSharedVault(selected));
        });
        co_await std::move(sync);
        // Comes last: an exception from the synchronisation skips it, and the selection is then
        // kept.
        selection->reset();
    };
    auto story = runStory(startQuiet("storyDeleteSelected", environment), std::move(body), plainError(cb.onError));
    co_await std::move(story);
}

QCoro::Task<void> storyMoveSelected(std::shared_ptr<DeviceEnvironment> environment,
                                    std::shared_ptr<CredentialSelectionState> selection, MoveSelectedCallbacks cb) {
    static const QString kTag = QStringLiteral("storyMoveSelected");
    StoryBody body = [&](StoryScope& scope) -> QCoro::Task<void> {
        const CredentialElements selected = selectedOf(selection.get());
        if (!cb.pickFolder) co_return;
        auto pick = cb.pickFolder(selected);
        const std::shared_ptr<const FolderForDisplay> target = co_await std::move(pick);
        if (!target) co_return;
        const auto current = requireCurrent(*environment);
        // These callbacks have no separate one for a forbidden target, so it is thrown and ends in
        // onError. It is checked once, before the loop, as all elements share the target.
        if (isSharedTarget(*target) && !mayAddTo(levelOn(*environment, current, target->id)))
            throw std::runtime_error("User selected a folder he does not own.");
        beginWork(scope);

        int attempted = 0;
        int failed = 0;
        for (const auto& element : selected) {
            if (!element || element->kind() == CredentialKind::folder) continue;
            // Only an owner takes an element out of a shared vault; an editor moves it within.
            if (!isOwner(levelOn(*environment, current, element->id)) && !sameSharedVault(element->id, target->id))
                continue;
            ++attempted;
            std::exception_ptr error;
            try {
                // An element alone in its shared vault is not moved itself: moveCredential places
                // its shared vault in the target instead.
                auto move = moveCredential(*environment, current, element, target->id, false);
                co_await std::move(move);
            } catch (...) {
                error = std::current_exception();
            }
            if (error) {
                // Only the reporting and the rethrow matter here; the returned failure is dropped,
                // as this story has no callback for partial failures and just counts them.
                reportedOrRethrown(scope, kTag, error);
                ++failed;
            }
        }
        // Two failures out of three attempts still go on to onSuccess; three out of three end here
        // with the selection kept. Unlike in storyDeleteSelected, no attempt at all is not an
        // error: the story goes on to synchronise and reset the selection.
        if (attempted > 0 && failed == attempted) {
            scope.fail();
            call(cb.onError);
            co_return;
        }
        auto sync = synchroniseHeldChange(scope, *environment, current, [&] {
            return synchroniseChanged(*environment, current, anyInSharedVault(selected) || isSharedTarget(*target));
        });
        co_await std::move(sync);
        selection->reset();
        call(cb.onSuccess);
    };
    auto story = runStory(startQuiet("storyMoveSelected", environment), std::move(body), plainError(cb.onError));
    co_await std::move(story);
}

}  // namespace kelvaro
