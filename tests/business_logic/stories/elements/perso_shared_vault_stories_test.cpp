// The move and selection stories for a reader of a personal shared vault: Xavier shares his
// folder "Work" (account "Mail") with Yvonne, who holds her own account "Own".
#include "business_logic/stories/elements/folder_stories.h"
#include "business_logic/stories/perso_shared_vault/shared_vault_test_support.h"

#include "story_benches.h"

#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "support/recording_error_reporter.h"

#include <QCoreApplication>

namespace kelvaro::testing {
namespace {

// Checks on Yvonne's device that a shared folder she can only read neither takes in her account
// nor loses one through her. SetUp leaves her vault current with the shared account and her own
// account loaded. The test feeds accounts found by name into the picker, move and delete stories,
// then judges them by callback counters, her state and the error reporter. Accounts are looked up
// again after each story, so the expectations read the current state.
class PersoSharedVaultStories : public TwoUsers {
protected:
    void SetUp() override {
        TwoUsers::SetUp();
        reporter.shareWith(deviceY.reporter);
        deviceY.env->indicators->syncLoaderSuccess();
        std::tie(xShared, yShared) = shareFolderWithY();
        // The closing "0_0" is the parent folder in her own vault, the value the test later finds
        // unchanged in parentID. Ids inside the shared vault carry the yShared prefix instead.
        runTask(y->elements().createInternetAccount("Own", "me", "pw", std::nullopt, {"https://own.test"}, std::nullopt,
                                                    "0_0"));
        deviceY.env->roots->setCurrentVault(y->publicDescription().index, false);
        QCoreApplication::processEvents();
    }
    std::shared_ptr<const CredentialElementState> account(const QString& name) {
        for (const auto& a : y->unlockedState()->internetAccounts)
            if (a->name == name) return a;
        return nullptr;
    }
    // Pending events run first, so that queued updates reach the folder list before it is
    // searched. The result is null when no row has the id or the element is not a folder.
    std::shared_ptr<const FolderForDisplay> row(const QString& id) {
        QCoreApplication::processEvents();
        for (const auto& each : deviceY.env->folderTreeStates->flatFolderListState.value())
            if (each.element && each.element->id == id)
                return std::dynamic_pointer_cast<const FolderForDisplay>(each.element);
        return nullptr;
    }

    ScopedRecordingReporter reporter;
    QString xShared, yShared;
};

TEST_F(PersoSharedVaultStories, AReaderPutsNothingInAndDeletesOnlyHerOwn) {
    ASSERT_TRUE(account("Mail"));
    // No folder at all for the shared account; none inside the shared vault for her own.
    const auto all = useUnusableFoldersForPicker(*deviceY.env, {account("Mail")});
    EXPECT_TRUE(all.contains("0_0"));
    EXPECT_TRUE(all.contains(yShared + "/0_0"));
    EXPECT_TRUE(useUnusableFoldersForPicker(*deviceY.env, {account("Own")}).contains(yShared + "/0_0"));

    int errors = 0, successes = 0, forbidden = 0, notOwner = 0;
    std::vector<DeletionFailures> partial;
    const auto target = row(yShared + "/0_0");
    ASSERT_TRUE(target);
    // This picker ignores the elements it is given and answers with a folder the checks above
    // found unusable, so the refusal has to come from the move story itself.
    FolderPicker picker = [target](CredentialElements) -> QCoro::Task<std::shared_ptr<const FolderForDisplay>> {
        const auto chosen = target;
        co_return chosen;
    };
    runTask(storyMoveCredential(deviceY.env, account("Own"),
                                {[&] { ++errors; }, [&] { ++successes; }, [&] { ++forbidden; }, picker}));
    EXPECT_EQ(forbidden, 1);
    EXPECT_EQ(account("Own")->parentID, "0_0");

    auto selection = std::make_shared<CredentialSelectionState>();
    selection->selectAll({account("Mail"), account("Own")});
    runTask(
        storyDeleteSelected(deviceY.env, selection,
                            {[&] { ++errors; }, [&](DeletionFailures f) { partial.push_back(f); },
                             []() -> QCoro::Task<bool> { co_return true; }, [&] { ++errors; }, [&] { ++notOwner; }}));
    // The mixed selection is split: "Own" is deleted, "Mail" stays, and the warning comes once for
    // the whole run. A refused element does not count as a partial failure, and the selection is
    // still cleared.
    EXPECT_EQ(notOwner, 1);
    EXPECT_TRUE(partial.empty());
    EXPECT_FALSE(account("Own"));
    EXPECT_TRUE(account("Mail"));
    EXPECT_FALSE(selection->valueNotifier.value().has_value());
    // The counters run on across both stories, so this one sum covers the refused move as well as
    // the deletion.
    EXPECT_EQ(errors + successes, 0);
    EXPECT_TRUE(idle(*deviceY.env));
    EXPECT_EQ(deviceY.env->indicators->synchronizationState().value(), SyncState::success);
    EXPECT_TRUE(reporter->reports.empty());
    // Xavier still has it.
    fullSynchro(*x);
    EXPECT_EQ(accountsOf(*x->unlockedState()).size(), 1);
}

}  // namespace
}  // namespace kelvaro::testing
