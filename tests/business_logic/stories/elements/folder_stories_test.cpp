// The folder, move, share and selection stories of the vault screen on both engines, one user
// over the fake servers: their successes, refusals and failures.
#include "business_logic/stories/elements/folder_stories.h"

#include "story_benches.h"

#include "business_logic/business_state/element_states/credential_elements.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "support/recording_error_reporter.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

// Counts of every callback, and the scripted answers.
struct Seen {
    // Counts add up over the stories run with one Seen, so a test that reuses it asserts running
    // totals: two creations and a rename give successes 3, and a deletion after them makes it 4.
    int errors = 0, successes = 0, refusals = 0, forbidden = 0, moveOut = 0, notOwner = 0, confirmations = 0, picks = 0,
        known = 0;
    // Keeps the failures themselves rather than a number; empty means the partial failure callback
    // never ran.
    std::vector<DeletionFailures> partial;
    bool confirm = true;
    // No value stands for a user who gives no name.
    std::optional<QString> displayName = QStringLiteral("Me");
    std::shared_ptr<const FolderForDisplay> target;

    // The function returned refers to the counter itself, not to a copy: the Seen must stay alive
    // and in place until the story it was given to has ended.
    std::function<void()> count(int& n) {
        return [&n] { ++n; };
    }
    // Counts the question before answering it, so a refusal by the user still shows: with confirm
    // false, confirmations goes to 1 and nothing else moves.
    std::function<QCoro::Task<bool>()> confirmation() {
        return [this]() -> QCoro::Task<bool> {
            ++confirmations;
            co_return confirm;
        };
    }
    // Ignores the elements it is offered and answers with target as it stands when the story asks,
    // so a test can change target between two stories. Null plays the picker being closed.
    FolderPicker picker() {
        return [this](CredentialElements) -> QCoro::Task<std::shared_ptr<const FolderForDisplay>> {
            ++picks;
            const auto chosen = target;  // a copy: co_return would move the member out
            co_return chosen;
        };
    }
    DisplayNameRequest name() {
        return [this](QString) -> QCoro::Task<std::optional<QString>> {
            const auto given = displayName;
            co_return given;
        };
    }
    // These callback structs are filled by position, and their plain counters share one type: two
    // swapped entries would still compile and count under the wrong name. The order differs
    // between structs: deleteFolder starts with refusals, moveFolder with errors.
    FolderCallbacks folder() { return {count(errors), count(successes)}; }
    DeleteFolderCallbacks deleteFolder() { return {count(refusals), count(errors), count(successes), confirmation()}; }
    MoveFolderCallbacks moveFolder() {
        return {count(errors), count(moveOut), count(successes), count(forbidden), picker()};
    }
    MoveCredentialCallbacks moveCredential() { return {count(errors), count(successes), count(forbidden), picker()}; }
    // Sharing a folder has two ways to tell a failure: the plain error, and one that receives a
    // StoryFailure and is counted in known. Sharing a credential has just the plain one.
    ShareFolderCallbacks shareFolder() {
        return {count(errors), count(successes), [this](StoryFailure) { ++known; }, confirmation(), name()};
    }
    ShareCredentialCallbacks shareCredential() { return {count(errors), count(successes), confirmation(), name()}; }
    // There is no success callback here. Tests recognise a completed deletion by the selection's
    // valueNotifier having lost its value.
    DeleteSelectedCallbacks deleteSelected() {
        return {count(errors), [this](DeletionFailures f) { partial.push_back(std::move(f)); }, confirmation(),
                count(refusals), count(notOwner)};
    }
    MoveSelectedCallbacks moveSelected() { return {count(errors), count(successes), picker()}; }
};

// Runs the stories over a Bench, which supplies the vault, its environment and its state.
// Preparation goes straight to the vault, while the action under test goes through a story, so
// that the counters and reports of a test come from the stories alone.
template <typename Bench>
class FolderStories : public ::testing::Test {
protected:
    void SetUp() override {
        reporter.shareWith(env()->reporter);
        // The indicator starts at success, so that a failure read later comes from what the test
        // did.
        this->env()->indicators->syncLoaderSuccess();
        env()->folderTreeStates->setSearch(QString());
        env()->folderTreeStates->resetFilter();
    }
    std::shared_ptr<DeviceEnvironment> env() { return bench.env(); }
    auto& vault() { return *bench.vault; }

    // Looks the folder up through the environment, as the row a screen would hand to a story;
    // element() and folderId() read the bench's vault state instead.
    std::shared_ptr<const FolderForDisplay> row(const QString& name) { return folderRowNamed(*env(), name); }
    std::shared_ptr<const CredentialElementState> element(const QString& name) {
        return credentialNamed(*bench.state(), name);
    }
    // Gives the id of the first folder with that name, or an empty string when there is none.
    // Tests use the empty result to check that a folder is gone, so names should stay unique
    // within a test.
    QString folderId(const QString& name) {
        for (const auto& f : bench.state()->folders)
            if (f->name == name) return f->id;
        return {};
    }
    // "Work" > account "Mail", code "Door"; "Work" > "Sub" > account "Bank"; "Home" empty.
    void fill(std::optional<TotpUrlDescriptor> bankSecret = std::nullopt) {
        // "Work" has to exist before "Sub" and "Mail" are made, because folderId reads its id from
        // the current state; "0_0" is the root.
        runTask(vaultFoldersOf(vault()).createFolder("Work", "0_0"));
        runTask(vaultFoldersOf(vault()).createFolder("Home", "0_0"));
        runTask(vaultFoldersOf(vault()).createFolder("Sub", folderId("Work")));
        runTask(elementsOf(vault()).createInternetAccount("Mail", "me", "pw", std::nullopt, {"https://mail.test"},
                                                          std::nullopt, folderId("Work")));
        runTask(elementsOf(vault()).createSecureCode("Door", "1234", std::nullopt, folderId("Work")));
        // A secret given to fill() lands two folders down, in "Work" > "Sub", which is what the
        // test of refusal at depth relies on.
        runTask(elementsOf(vault()).createInternetAccount("Bank", "me", "pw", std::nullopt, {"https://bank.test"},
                                                          bankSecret, folderId("Sub")));
    }
    std::shared_ptr<CredentialSelectionState> select(const QStringList& names) {
        auto selection = std::make_shared<CredentialSelectionState>();
        // Selecting an empty set first turns selection mode on with nothing in it. That makes
        // select({}) an open but empty selection, different from a selection whose notifier has no
        // value.
        selection->selectAll({});
        for (const auto& name : names) selection->select(element(name));
        return selection;
    }
    // The screens may still show the vault when a story reaches its orchestrator.
    void lockButStayCurrent() {
        // The order matters: the lock comes first, then the event loop runs what the lock queued,
        // and only then is the vault made current again, so that none of that queued work can undo
        // it.
        bench.lock();
        QCoreApplication::processEvents();
        env()->roots->setCurrentVault(bench.vault->publicDescription().index, Bench::isPro);
    }
    // Tags come in the order of the reports and repeats are kept, so a story that reports two
    // elements appears twice.
    QStringList reportTags() const {
        QStringList tags;
        for (const auto& r : reporter->reports) tags << r.storyName;
        return tags;
    }

    // Declared before the bench, hence destroyed after it: the recorder outlives whatever the
    // bench still does while it is torn down.
    ScopedRecordingReporter reporter;
    Bench bench;
};

using FolderEngines = ::testing::Types<PersoBench, ProBench>;
// Every test below is built once per engine, with TypeParam as the bench. The fixture is a
// template, so its members must be reached through this->.
TYPED_TEST_SUITE(FolderStories, FolderEngines);

// The ids are looked up again by name between steps, since each step depends on the state left by
// the one before. The code sits in "Sub", so deleting the renamed parent must take a nested folder
// and its content along.
TYPED_TEST(FolderStories, FoldersAreCreatedRenamedAndDeletedWithWhatTheyHold) {
    Seen seen;
    runTask(storyCreateFolder(this->env(), "Work", "0_0", seen.folder()));
    runTask(storyCreateFolder(this->env(), "Sub", this->folderId("Work"), seen.folder()));
    runTask(elementsOf(this->vault()).createSecureCode("Door", "1234", std::nullopt, this->folderId("Sub")));
    runTask(storyRenameFolder(this->env(), this->folderId("Work"), "Job", seen.folder()));
    EXPECT_EQ(seen.successes, 3);
    EXPECT_FALSE(this->folderId("Job").isEmpty());
    EXPECT_TRUE(this->bench.allSent());

    // Found under its new name; an empty id here would mean the rename did not reach the state.
    runTask(storyDeleteFolder(this->env(), this->folderId("Job"), seen.deleteFolder()));
    EXPECT_EQ(seen.confirmations, 1);
    EXPECT_EQ(seen.successes, 4);
    EXPECT_TRUE(this->bench.tree().isEmpty()) << this->bench.tree().join('\n').toStdString();
    EXPECT_TRUE(this->bench.allSent());
    EXPECT_EQ(seen.errors, 0);
    EXPECT_TRUE(idle(*this->env()));
    EXPECT_EQ(this->env()->indicators->synchronizationState().value(), SyncState::success);
    EXPECT_TRUE(this->reporter->reports.empty());
}

// The same Seen serves three attempts: a refusal for the secret, a deletion the user declines, and
// an unknown id. The tree is compared with the one taken before the first.
TYPED_TEST(FolderStories, AFolderHoldingASecretAtAnyDepthIsNotDeleted) {
    this->fill(TotpUrlDescriptor::fromSecret("JBFHX9CSUMMI2IFV"));
    const QStringList before = this->bench.tree();
    Seen seen;
    runTask(storyDeleteFolder(this->env(), this->folderId("Work"), seen.deleteFolder()));
    EXPECT_EQ(seen.refusals, 1);
    // The refusal comes before the question, so the user is not asked to confirm something that
    // cannot be done.
    EXPECT_EQ(seen.confirmations, 0);

    // Not confirmed: nothing happens either.
    seen.confirm = false;
    // "Home" is empty, so the secret rule does not apply and the question is reached.
    runTask(storyDeleteFolder(this->env(), this->folderId("Home"), seen.deleteFolder()));
    EXPECT_EQ(seen.confirmations, 1);
    // Counters only go up, so a sum of zero proves that both are zero.
    EXPECT_EQ(seen.successes + seen.errors, 0);
    EXPECT_EQ(this->bench.tree(), before);

    runTask(storyDeleteFolder(this->env(), "no-such-folder", seen.deleteFolder()));
    EXPECT_EQ(seen.errors, 1);
    // One tag in the whole list: neither the refusal nor the declined deletion was reported as a
    // failure.
    EXPECT_EQ(this->reportTags(), QStringList{"storyDeleteFolder"});
    EXPECT_TRUE(idle(*this->env()));
}

// Drives seven stories into an early failure, six by leaving no current vault and one by an
// unknown folder id. Rows and elements are fetched up front, while the vault is still current.
TYPED_TEST(FolderStories, AFailureBeforeTheWorkStartsStillMarksTheSynchronisationFailed) {
    this->fill();
    const auto work = this->row("Work");
    const auto home = this->row("Home");
    const auto mail = this->element("Mail");
    const auto description = this->bench.vault->publicDescription();
    struct Case {
        // Serves both as the trace label and as the tag expected in the report.
        const char* tag;
        bool withVault;
        std::function<QCoro::Task<void>(Seen&)> run;
    };
    const auto env = this->env();
    // A function rather than a value, so that the selection is built when its case runs.
    const auto selected = [this] { return this->select({"Mail", "Door"}); };
    const Case cases[] = {
        {"storyDeleteFolder", true,
         [&](Seen& s) { return storyDeleteFolder(env, "no-such-folder", s.deleteFolder()); }},
        {"storyMoveFolder", false, [&](Seen& s) { return storyMoveFolder(env, work, s.moveFolder()); }},
        {"storyMoveCredential", false, [&](Seen& s) { return storyMoveCredential(env, mail, s.moveCredential()); }},
        {"storyShareFolder", false, [&](Seen& s) { return storyShareFolder(env, home, s.shareFolder()); }},
        {"storyShareCredential", false, [&](Seen& s) { return storyShareCredential(env, mail, s.shareCredential()); }},
        {"storyDeleteSelected", false,
         [&](Seen& s) { return storyDeleteSelected(env, selected(), s.deleteSelected()); }},
        {"storyMoveSelected", false, [&](Seen& s) { return storyMoveSelected(env, selected(), s.moveSelected()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        if (c.withVault)
            env->roots->setCurrentVault(description.index, TypeParam::isPro);
        else
            env->roots->currentVault.setValue(std::nullopt);
        // Put back to success for each case: the previous one left failure, and the last check of
        // the loop would otherwise pass on that old value.
        env->indicators->syncLoaderSuccess();
        this->reporter->reports.clear();
        Seen seen;
        // A real target, so that a move which got as far as the picker could not end quietly as if
        // the picker had been closed.
        seen.target = home;
        runTask(c.run(seen));
        // Sharing a folder may tell its failure through either callback; the sum accepts both but
        // demands exactly one call.
        EXPECT_EQ(seen.errors + seen.known, 1);
        EXPECT_EQ(seen.successes, 0);
        EXPECT_EQ(this->reportTags(), QStringList{c.tag});
        EXPECT_TRUE(idle(*env));
        EXPECT_EQ(env->indicators->synchronizationState().value(), SyncState::failure);
    }
}

// Four moves that change nothing come first, then two real ones to "Home", all counted in one
// Seen.
TYPED_TEST(FolderStories, MovesGoWhereThePickerSaysAndIntoTheOwnParentDoNothing) {
    this->fill();
    Seen seen;
    // Into its own parent, onto itself, or the picker closed: nothing, and no callback.
    seen.target = this->row("Work");
    runTask(storyMoveCredential(this->env(), this->element("Mail"), seen.moveCredential()));
    runTask(storyMoveFolder(this->env(), this->row("Sub"), seen.moveFolder()));
    runTask(storyMoveFolder(this->env(), this->row("Work"), seen.moveFolder()));
    seen.target = nullptr;
    runTask(storyMoveFolder(this->env(), this->row("Sub"), seen.moveFolder()));
    // The picker was opened each time: a move that leads nowhere is recognised from the answer,
    // not before asking.
    EXPECT_EQ(seen.picks, 4);
    EXPECT_EQ(seen.successes + seen.errors + seen.forbidden + seen.moveOut, 0);

    seen.target = this->row("Home");
    runTask(storyMoveCredential(this->env(), this->element("Mail"), seen.moveCredential()));
    runTask(storyMoveFolder(this->env(), this->row("Sub"), seen.moveFolder()));
    EXPECT_EQ(seen.successes, 2);
    const QString home = this->folderId("Home");
    EXPECT_EQ(this->element("Mail")->parentID, home);
    // Moving a folder changes the parent of that folder alone; "Bank" still names "Sub" as its
    // parent and travels with it.
    EXPECT_EQ(this->element("Bank")->parentID, this->folderId("Sub"));
    bool subMoved = false;
    for (const auto& f : this->bench.state()->folders) subMoved |= f->name == "Sub" && f->parentID == home;
    EXPECT_TRUE(subMoved);
    EXPECT_TRUE(this->bench.allSent());
    EXPECT_TRUE(idle(*this->env()));
    EXPECT_TRUE(this->reporter->reports.empty());
}

// Rows and the element are taken before the lock, as a screen would still hold them, and the
// stories then meet a vault that is current but locked.
TYPED_TEST(FolderStories, ALockedVaultFailsEachStoryWithItsTag) {
    this->fill();
    const auto work = this->row("Work");
    const auto home = this->row("Home");
    const auto mail = this->element("Mail");
    this->lockButStayCurrent();
    Seen seen;
    seen.target = home;
    runTask(storyCreateFolder(this->env(), "New", "0_0", seen.folder()));
    runTask(storyRenameFolder(this->env(), work->id, "Job", seen.folder()));
    runTask(storyMoveCredential(this->env(), mail, seen.moveCredential()));
    runTask(storyMoveFolder(this->env(), work, seen.moveFolder()));
    runTask(storyShareFolder(this->env(), work, seen.shareFolder()));
    runTask(storyShareCredential(this->env(), mail, seen.shareCredential()));
    // Six stories fail: creating, renaming, both moves and sharing the credential count as errors,
    // and sharing the folder counts in known.
    EXPECT_EQ(seen.errors, 5);
    EXPECT_EQ(seen.known, 1);  // the program's own exception reaches the sharing screen
    EXPECT_EQ(seen.successes, 0);
    // The failure told through the known callback is reported like the others, so six tags are
    // expected, in the order of the calls.
    EXPECT_EQ(this->reportTags(), (QStringList{"storyCreateFolder", "storyRenameFolder", "storyMoveCredential",
                                               "storyMoveFolder", "storyShareFolder", "storyShareCredential"}));
    EXPECT_TRUE(idle(*this->env()));
    EXPECT_EQ(this->env()->indicators->synchronizationState().value(), SyncState::failure);
}

// Both engines run the same two stories without a display name, and their outcomes part there: the
// pro half ends early with both shared, and the personal half goes on with a name.
TYPED_TEST(FolderStories, SharingMakesASharedVaultAndTheMenuThenOffersNoMore) {
    this->fill();
    Seen seen;
    EXPECT_TRUE(useCanShareFolder(*this->env(), *this->row("Work")));

    // A personal vault asks the name shown to the recipients: without one nothing is shared.
    seen.displayName.reset();
    runTask(storyShareFolder(this->env(), this->row("Home"), seen.shareFolder()));
    runTask(storyShareCredential(this->env(), this->element("Mail"), seen.shareCredential()));
    // The confirmation is asked on both engines, even where the missing name then stops the
    // sharing.
    EXPECT_EQ(seen.confirmations, 2);
    const int expected = TypeParam::isPro ? 2 : 0;
    EXPECT_EQ(seen.successes, expected);
    EXPECT_TRUE(idle(*this->env()));
    // Giving no name is a choice of the user, not a failure, so the indicator stays at success.
    EXPECT_EQ(this->env()->indicators->synchronizationState().value(), SyncState::success);
    if (TypeParam::isPro) {
        // A pro vault asks no name: both are shared.
        EXPECT_TRUE(this->row("Home")->isSharedVault);
        EXPECT_TRUE(this->element("Mail")->isOneElementSharedVault);
        EXPECT_FALSE(useCanShareFolder(*this->env(), *this->row("Home")));
        // "Work" was not shared itself, but it holds "Mail", which now is.
        EXPECT_FALSE(useCanShareFolder(*this->env(), *this->row("Work")));
        return;
    }

    seen.displayName = QStringLiteral("Me");
    runTask(storyShareFolder(this->env(), this->row("Sub"), seen.shareFolder()));
    runTask(storyShareCredential(this->env(), this->element("Mail"), seen.shareCredential()));
    // Only the two stories run with a name count here, since the earlier pair added nothing on a
    // personal vault.
    EXPECT_EQ(seen.successes, 2);
    EXPECT_EQ(seen.errors + seen.known, 0);
    const auto sub = this->row("Sub");
    // Stops the test here, because the row is dereferenced below.
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub->isSharedVault);
    EXPECT_TRUE(this->element("Mail")->isOneElementSharedVault);
    // "Bank" was never shared by itself: it counts as shared through the folder "Sub".
    EXPECT_TRUE(this->element("Bank")->isShared());
    // Neither the shared folder, nor the folder that holds it, nor a folder holding a shared
    // credential is offered again; an empty folder is.
    EXPECT_FALSE(useCanShareFolder(*this->env(), *sub));
    EXPECT_FALSE(useCanShareFolder(*this->env(), *this->row("Work")));
    EXPECT_TRUE(useCanShareFolder(*this->env(), *this->row("Home")));
    EXPECT_TRUE(this->reporter->reports.empty());
}

TYPED_TEST(FolderStories, AMultipleDeletionDeletesTheOwnedElementsAndLeavesSelectionMode) {
    this->fill();
    Seen seen;
    // A one-time-password secret among the selected accounts: refused before any question.
    runTask(elementsOf(this->vault())
                .editInternetAccountTotp(this->element("Bank")->id, TotpUrlDescriptor::fromSecret("ABC")));
    runTask(launchFullSynchroOf(this->vault()));
    // Selected only after the edit, so that the element put in the selection is the one carrying
    // the secret.
    auto withSecret = this->select({"Mail", "Bank"});
    runTask(storyDeleteSelected(this->env(), withSecret, seen.deleteSelected()));
    EXPECT_EQ(seen.refusals, 1);
    EXPECT_EQ(seen.confirmations, 0);
    // A refusal leaves selection mode on, so the user can take the account out and try again.
    EXPECT_TRUE(withSecret->valueNotifier.value().has_value());

    auto selection = this->select({"Mail", "Door"});
    selection->select(this->row("Home"));  // folder rows are skipped
    runTask(storyDeleteSelected(this->env(), selection, seen.deleteSelected()));
    EXPECT_EQ(seen.confirmations, 1);
    EXPECT_EQ(seen.errors + seen.notOwner, 0);
    EXPECT_TRUE(seen.partial.empty());
    EXPECT_FALSE(this->element("Mail"));
    EXPECT_FALSE(this->element("Door"));
    EXPECT_TRUE(this->element("Bank"));
    // "Home" was in the selection and is still there: a selected folder is neither deleted nor
    // counted as a failure.
    EXPECT_FALSE(this->folderId("Home").isEmpty());
    EXPECT_TRUE(this->bench.allSent());
    // No value means selection mode was left, the only sign of success this story gives.
    EXPECT_FALSE(selection->valueNotifier.value().has_value());
    EXPECT_TRUE(idle(*this->env()));
    EXPECT_EQ(this->env()->indicators->synchronizationState().value(), SyncState::success);
    EXPECT_TRUE(this->reporter->reports.empty());
}

// An empty selection and one with just a folder row must end alike: the question is asked, nothing
// can be deleted, and the plain error is told while the selection stays open.
TYPED_TEST(FolderStories, ASelectionWithNothingDeletableFailsInsteadOfEndingSilently) {
    this->fill();
    auto empty = this->select({});
    auto onlyAFolder = this->select({});
    onlyAFolder->select(this->row("Home"));
    for (const auto& selection : {empty, onlyAFolder}) {
        Seen seen;
        runTask(storyDeleteSelected(this->env(), selection, seen.deleteSelected()));
        EXPECT_EQ(seen.confirmations, 1);
        EXPECT_EQ(seen.errors, 1);
        EXPECT_TRUE(seen.partial.empty());
        EXPECT_TRUE(selection->valueNotifier.value().has_value());
        EXPECT_TRUE(idle(*this->env()));
        EXPECT_EQ(this->env()->indicators->synchronizationState().value(), SyncState::failure);
    }
    EXPECT_TRUE(this->element("Mail"));
    EXPECT_FALSE(this->folderId("Home").isEmpty());
}

// The selections are built before the lock, while the elements can still be looked up. A total
// failure must use the plain error callback, once per story, and keep the selection for another
// try.
TYPED_TEST(FolderStories, WhenEveryElementFailsTheSelectionStaysAndTheErrorIsTold) {
    this->fill();
    Seen seen;
    // A folder row in the selection is skipped, not failed: all that was tried failed.
    auto deletion = this->select({"Mail", "Door"});
    deletion->select(this->row("Work"));
    auto move = this->select({"Mail", "Door"});
    seen.target = this->row("Home");
    if constexpr (TypeParam::isPro) {
        // Moves refuse to run offline, while the synchronisation that follows would pass.
        this->bench.isOnline = false;
        auto offline = this->select({"Mail", "Door"});
        offline->select(this->row("Work"));
        runTask(storyMoveSelected(this->env(), offline, seen.moveSelected()));
        EXPECT_EQ(seen.errors, 1);
        EXPECT_EQ(seen.successes, 0);
        EXPECT_TRUE(offline->valueNotifier.value().has_value());
        // Two reports for three selected rows: "Mail" and "Door" failed, and the folder "Work" was
        // skipped.
        EXPECT_EQ(this->reportTags(), (QStringList{"storyMoveSelected", "storyMoveSelected"}));
        // Connection, error count and reports are put back, so that the locked part below expects
        // the same totals on both engines.
        this->bench.isOnline = true;
        seen.errors = 0;
        this->reporter->reports.clear();
    }
    this->lockButStayCurrent();
    runTask(storyDeleteSelected(this->env(), deletion, seen.deleteSelected()));
    runTask(storyMoveSelected(this->env(), move, seen.moveSelected()));
    // One error per story, although the two stories together report four failed elements.
    EXPECT_EQ(seen.errors, 2);
    EXPECT_TRUE(seen.partial.empty());
    EXPECT_EQ(seen.successes, 0);
    EXPECT_TRUE(deletion->valueNotifier.value().has_value());
    EXPECT_TRUE(move->valueNotifier.value().has_value());
    // Each element's failure is reported under the story's tag.
    EXPECT_EQ(this->reportTags(),
              (QStringList{"storyDeleteSelected", "storyDeleteSelected", "storyMoveSelected", "storyMoveSelected"}));
    EXPECT_TRUE(idle(*this->env()));
    EXPECT_EQ(this->env()->indicators->synchronizationState().value(), SyncState::failure);
}

// "Door" is shared first, then moved alone, then moved with others, to check that neither kind of
// move ends its sharing.
TYPED_TEST(FolderStories, AMultipleMoveMovesTheElementsAndPlacesAOneElementSharedVault) {
    this->fill();
    Seen seen;
    if (!TypeParam::isPro) seen.displayName = QStringLiteral("Me");
    runTask(storyShareCredential(this->env(), this->element("Door"), seen.shareCredential()));
    // Everything below depends on "Door" being shared, so the test stops here if it is not.
    ASSERT_EQ(seen.successes, 1);
    ASSERT_TRUE(this->element("Door")->isOneElementSharedVault);
    // Moved alone, a shared credential stays shared too.
    seen.target = this->row("Sub");
    runTask(storyMoveCredential(this->env(), this->element("Door"), seen.moveCredential()));
    ASSERT_EQ(seen.successes, 2);
    EXPECT_EQ(this->element("Door")->parentID, this->folderId("Sub"));
    EXPECT_TRUE(this->element("Door")->isOneElementSharedVault);

    auto selection = this->select({"Mail", "Bank", "Door"});
    seen.target = this->row("Home");
    runTask(storyMoveSelected(this->env(), selection, seen.moveSelected()));
    // One success for the whole selection, not one per element: the sharing, the single move and
    // this move make 3.
    EXPECT_EQ(seen.successes, 3);
    EXPECT_EQ(seen.errors, 0);
    const QString home = this->folderId("Home");
    for (const char* name : {"Mail", "Bank", "Door"}) EXPECT_EQ(this->element(name)->parentID, home) << name;
    // The shared credential stays shared: its vault was placed, not emptied.
    EXPECT_TRUE(this->element("Door")->isOneElementSharedVault);
    EXPECT_TRUE(this->element("Door")->isShared());
    EXPECT_TRUE(this->bench.allSent());
    EXPECT_FALSE(selection->valueNotifier.value().has_value());
    EXPECT_TRUE(idle(*this->env()));
    EXPECT_TRUE(this->reporter->reports.empty());
}

}  // namespace
}  // namespace kelvaro::testing
