// Who may move and delete what around a pro shared vault: Alice owns "Team" (folder "Inner" >
// account "Wiki") and shares it with Bob, whose own vault holds folder "Mine" and account
// "Own". The stories and the folder picker on Bob's side, at each of his levels.
#include "business_logic/stories/elements/folder_stories.h"

#include "story_benches.h"

#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "support/recording_error_reporter.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

// Runs the picker, move and delete stories from Bob's desktop and compares his state with the
// shared content read through Alice's vault. SetUp builds both sides; each test then starts with
// bobIs(), which fixes his level and reloads his vault. The member target plays the user's choice:
// a test sets it before a story, and picker() hands it over. Callback counters add up over all
// stories of a test, so a later expectation includes the earlier runs.
class SharedVaultMoves : public ::testing::Test {
protected:
    void SetUp() override {
        reporter.shareWith(desktop.device.reporter);
        env()->indicators->syncLoaderSuccess();
        bobVault = desktop.setUpNewUser(kBob);
        useUploadingSharedVaults(desktop, bobVault);
        vault = laptop.setUpNewUser(kAlice);
        useUploadingSharedVaults(laptop, vault);

        RawProSharedVaultContent content = RawProSharedVaultContent::empty(false);
        content.lastElementID = 2;
        // The folder is created before the account because the account names it, by id "1", as its
        // parent. The two ids used are why lastElementID is 2.
        content.applyEvent(FolderCreationEvent{"1", "Inner", "0_0"});
        content.applyEvent(InternetAccountCreationEvent{
            "2", "Wiki", {"https://wiki.test"}, "me", "wiki-pw", std::nullopt, std::nullopt, "1", kDate});
        team = seedSharedVault(*vault, "Team", content);
        shareWith(*vault, team, kBob, AccessLevel::EditorAccess);

        // Bob's folder takes the shared vault's number as its id: an id outside shared vaults
        // must never pass for one inside.
        for (int i = 0; i < 20 && mineId != QString::number(team.id); ++i) {
            // Each pass adds one more folder called "Mine" and notes its id, until that id equals
            // the team's number. If ids counted 1, 2, 3 and the team were 3, three folders would
            // exist, so tests must find the right one by mineId and not by name.
            runTask(bobVault->folders().createFolder(QStringLiteral("Mine"), "0_0"));
            mineId = bobVault->unlockedState()->folders.back()->id;
        }
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the id clash it depends on.
        ASSERT_EQ(mineId, QString::number(team.id));
        runTask(bobVault->elements().createInternetAccount("Own", "me", "pw", std::nullopt, {"https://own.test"},
                                                           std::nullopt, mineId));
        env()->roots->setCurrentVault(bobVault->publicDescription().index, true);
    }

    // Alice changes the level on the server, and Bob's lock and unlock make his vault load it.
    // Events are processed last so that the folder list is up to date when a test reads rows.
    void bobIs(AccessLevel level) {
        const auto bob = runTask(vault->proApi()->getRecipientPublicKey(kBob));
        runTask(vault->proApi()->updateRecipientsRightsOnSharedVault({bob.id}, team.id, level));
        runTask(bobVault->lock());
        desktop.unlockOnline(bobVault);
        env()->roots->setCurrentVault(bobVault->publicDescription().index, true);  // the lock cleared it
        QCoreApplication::processEvents();
    }

    std::shared_ptr<DeviceEnvironment> env() { return desktop.device.env; }
    // Bob's state and rows use ids prefixed by the shared vault, while the server content uses
    // bare ones: "0_0" there is t("0_0") here.
    QString t(const QString& id) const { return stateID(team.id, id); }
    // Gives null for an unknown id or an element that is not a folder, so tests assert the target
    // before relying on it.
    std::shared_ptr<const FolderForDisplay> row(const QString& id) {
        QCoreApplication::processEvents();
        for (const auto& each : env()->folderTreeStates->flatFolderListState.value())
            if (each.element && each.element->id == id)
                return std::dynamic_pointer_cast<const FolderForDisplay>(each.element);
        return nullptr;
    }
    std::shared_ptr<const CredentialElementState> account(const QString& name) {
        for (const auto& a : bobVault->unlockedState()->internetAccounts)
            if (a->name == name) return a;
        return nullptr;
    }
    // Unlike row(), this processes no events itself; it relies on bobIs() having done so.
    QSet<QString> allRows() {
        QSet<QString> ids;
        for (const auto& each : env()->folderTreeStates->flatFolderListState.value()) ids << each.element->id;
        return ids;
    }
    // Every name must exist in Bob's vault at this moment, because the result of account() is
    // passed on unchecked.
    std::shared_ptr<CredentialSelectionState> select(const QStringList& names) {
        auto selection = std::make_shared<CredentialSelectionState>();
        selection->selectAll({});
        for (const auto& name : names) selection->select(account(name));
        return selection;
    }
    // The question mark stands for any count other than one account, so a lost or duplicated
    // account fails the comparison instead of indexing a wrong entry.
    QString wikiParentOnServer() {
        const auto content = serverContentOf(*vault, team);
        return content.internetAccountList.size() == 1 ? content.internetAccountList[0].parentID : QString("?");
    }

    // Callback counts.
    int errors = 0, successes = 0, forbidden = 0, moveOut = 0, notOwner = 0;
    std::shared_ptr<const FolderForDisplay> target;
    // The callback holds a reference to the counter, which is a fixture member and so lives as
    // long as the test body runs.
    std::function<void()> count(int& n) {
        return [&n] { ++n; };
    }
    // The target is read when the story asks, not when the picker is built, so the value set last
    // before the story counts.
    FolderPicker picker() {
        return [this](CredentialElements) -> QCoro::Task<std::shared_ptr<const FolderForDisplay>> {
            const auto chosen = target;  // a copy: co_return would move the member out
            co_return chosen;
        };
    }
    std::function<QCoro::Task<bool>()> yes() {
        return []() -> QCoro::Task<bool> { co_return true; };
    }

    const DateTime kDate = DateTime::local(2026, 3, 1, 8, 0, 0);
    const QString kBob = QStringLiteral("bob@corp.test");
    ScopedRecordingReporter reporter;
    ProNetwork net;
    ProDevice laptop{net, QStringLiteral("laptop")};
    ProDevice desktop{net, QStringLiteral("desktop")};
    std::shared_ptr<ProVaultOrchestrator> vault;
    std::shared_ptr<ProVaultOrchestrator> bobVault;
    SeededSharedVault team;
    QString mineId;
};

TEST_F(SharedVaultMoves, AnEditorMovesWithinTheSharedVaultButNeverTakesAnythingOut) {
    bobIs(AccessLevel::EditorAccess);
    // The picker offers an editor exactly the other folders of the shared vault.
    const QSet<QString> unusable = useUnusableFoldersForPicker(*env(), {account("Wiki")});
    // Only the shared vault's top folder is left over. "Inner" is out because "Wiki" already lies
    // in it, and Bob's own folders are out because an editor may not take anything out.
    EXPECT_EQ(allRows() - unusable, QSet<QString>{t("0_0")});

    target = row(t("0_0"));
    ASSERT_TRUE(target);
    runTask(storyMoveCredential(env(), account("Wiki"), {count(errors), count(successes), count(forbidden), picker()}));
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(wikiParentOnServer(), "0_0");

    // Out of it, alone or with others: nothing moves.
    target = row(mineId);
    // From here on the target is Bob's own folder, and the three stories try to carry out the
    // account alone, the account as a selection, and the folder "Inner".
    runTask(storyMoveCredential(env(), account("Wiki"), {count(errors), count(successes), count(forbidden), picker()}));
    auto selection = select({"Wiki"});
    runTask(storyMoveSelected(env(), selection, {count(errors), count(successes), picker()}));
    runTask(storyMoveFolder(env(), row(t("1")),
                            {count(errors), count(moveOut), count(successes), count(forbidden), picker()}));
    // Only the folder story is given the moveOut counter, so the 1 comes from the attempt with
    // "Inner". The two account moves end without an error or a forbidden callback.
    EXPECT_EQ(moveOut, 1);
    EXPECT_EQ(errors + forbidden, 0);
    EXPECT_EQ(wikiParentOnServer(), "0_0");
    EXPECT_EQ(serverContentOf(*vault, team).folderList.size(), 1u);
    EXPECT_EQ(account("Wiki")->parentID, t("0_0"));
    EXPECT_TRUE(idle(*env()));
    EXPECT_EQ(env()->indicators->synchronizationState().value(), SyncState::success);

    // Deleting the selection: Bob's own account goes, the shared one stays with a warning.
    auto deletion = select({"Own", "Wiki"});
    std::vector<DeletionFailures> partial;
    // Both error callbacks feed the same counter, so the zero expected below covers them along
    // with the earlier moves.
    runTask(storyDeleteSelected(env(), deletion,
                                {count(errors), [&partial](DeletionFailures f) { partial.push_back(f); }, yes(),
                                 count(errors), count(notOwner)}));
    EXPECT_EQ(notOwner, 1);
    EXPECT_TRUE(partial.empty());
    EXPECT_FALSE(account("Own"));
    EXPECT_TRUE(account("Wiki"));
    // The selection is cleared even though "Wiki" was refused and stays in the vault.
    EXPECT_FALSE(deletion->valueNotifier.value().has_value());
    EXPECT_EQ(errors, 0);
    EXPECT_TRUE(reporter->reports.empty());
}

TEST_F(SharedVaultMoves, AReaderGetsNoTargetAndPutsNothingIn) {
    bobIs(AccessLevel::ReaderAccess);
    // For a reader the unusable set covers every row, so nothing is left to choose.
    EXPECT_EQ(allRows() - useUnusableFoldersForPicker(*env(), {account("Wiki")}), QSet<QString>{});
    // For his own account only the shared rows are closed to him. The "0_0" of his own vault stays
    // open although the shared vault has a folder with the same bare id.
    const QSet<QString> forOwn = useUnusableFoldersForPicker(*env(), {account("Own")});
    EXPECT_TRUE(forOwn.contains(t("0_0")));
    EXPECT_TRUE(forOwn.contains(t("1")));
    EXPECT_FALSE(forOwn.contains("0_0"));

    target = row(t("1"));
    ASSERT_TRUE(target);
    // The target is a folder the picker would have ruled out, so these calls test the stories' own
    // refusal, for an account and for a folder.
    runTask(storyMoveCredential(env(), account("Own"), {count(errors), count(successes), count(forbidden), picker()}));
    runTask(storyMoveFolder(env(), row(mineId),
                            {count(errors), count(moveOut), count(successes), count(forbidden), picker()}));
    // One refusal comes from each of the two stories.
    EXPECT_EQ(forbidden, 2);
    EXPECT_EQ(successes + errors, 0);

    // Picked anyway in a multiple move: a failure, and the selection stays.
    auto selection = select({"Own"});
    // The multiple move takes no forbidden callback, so the same refusal arrives as an error, with
    // a report and a failed synchronization state.
    runTask(storyMoveSelected(env(), selection, {count(errors), count(successes), picker()}));
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(selection->valueNotifier.value().has_value());
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports[0].storyName, "storyMoveSelected");
    EXPECT_EQ(reporter->reports[0].text, "User selected a folder he does not own.");
    EXPECT_EQ(account("Own")->parentID, mineId);
    EXPECT_EQ(serverContentOf(*vault, team).internetAccountList.size(), 1u);
    EXPECT_TRUE(idle(*env()));
    EXPECT_EQ(env()->indicators->synchronizationState().value(), SyncState::failure);
}

TEST_F(SharedVaultMoves, AnOwnerMovesAnElementIntoTheSharedVault) {
    bobIs(AccessLevel::OwnerAccess);
    // A folder of the vault may enter the shared vault; the shared vault itself enters none.
    EXPECT_FALSE(useUnusableFoldersForPicker(*env(), {row(mineId)}).contains(t("1")));
    // The row t("0_0") is the shared vault itself. It cannot go into its own "Inner", but Bob's
    // folder stays open to it, even though that folder's id equals the vault's number.
    const QSet<QString> forTeam = useUnusableFoldersForPicker(*env(), {row(t("0_0"))});
    EXPECT_TRUE(forTeam.contains(t("1")));
    EXPECT_FALSE(forTeam.contains(mineId));

    target = row(t("1"));
    runTask(storyMoveCredential(env(), account("Own"), {count(errors), count(successes), count(forbidden), picker()}));
    EXPECT_EQ(successes, 1);
    // The two accounts are "Wiki" and the newly moved "Own", seen through Alice's vault, so the
    // move reached the server.
    EXPECT_EQ(serverContentOf(*vault, team).internetAccountList.size(), 2u);
    // The account is looked up again by name, because the pointer passed to the story was taken
    // before the move.
    ASSERT_TRUE(account("Own"));
    EXPECT_TRUE(account("Own")->isShared());
    EXPECT_TRUE(reporter->reports.empty());
}

}  // namespace
}  // namespace kelvaro::testing
