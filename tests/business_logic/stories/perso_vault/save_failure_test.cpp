// A vault that cannot be saved on this computer (a full disk, a folder it may not write): the
// user is told, the synchronisation indicator shows it until a save succeeds, and the save is
// tried again on a bounded schedule.
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/stories/elements/element_stories.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/perso_event_test_support.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace kelvaro;
using namespace kelvaro::testing;
using namespace std::chrono_literals;

namespace {

struct OpenVault {
    SimulatedNetwork network;
    SimulatedDevice device{network};
    std::shared_ptr<PersoVaultOrchestrator> vault;

    OpenVault() {
        vault = device.createVault("Perso");
        runTask(vault->launchDeviceSynchro());
        device.env->roots->setCurrentVault(vault->publicDescription().index, false);
    }
    // Writes that failed so far, of those the disk was set to refuse.
    int refused(int setUp) const { return setUp - device.vaultFiles->failWrites; }
    std::size_t serverCount() const {
        return network.personalServer->eventsOf(*vault->rawContent()->metadata.syncID).size();
    }
};

}  // namespace

TEST(SaveFailure, AnAccountSentButNotSavedHereIsShownNotSavedUntilATryOfTheTimerSavesIt) {
    OpenVault v;
    const std::size_t stored = v.serverCount();
    // The synchronisation's save, its error path's, and the timer's first try fail.
    v.device.vaultFiles->failWrites = 3;
    int successes = 0, errors = 0;
    runTask(storyAddInternetAccount(v.device.env, {"Mail", "me", "pw", std::nullopt, "0_0", std::nullopt, {}},
                                    {[&] { ++errors; }, [&] { ++successes; }}));

    // Created, and on the server; but not saved here, which the indicator tells.
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(v.serverCount(), stored + 1);
    EXPECT_EQ(synchronizationState().value(), SyncState::notSaved);
    EXPECT_TRUE(vaultSaveFailing().value());
    EXPECT_TRUE(v.vault->fileBehind());

    // A synchronisation started meanwhile turns the indicator, then shows the vault unsaved again.
    syncLoaderStart();
    EXPECT_EQ(synchronizationState().value(), SyncState::syncing);
    syncLoaderSuccess();
    EXPECT_EQ(synchronizationState().value(), SyncState::notSaved);

    v.network.timers->advance(30s);
    ASSERT_TRUE(spinUntil([&] { return v.refused(3) == 3; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(vaultSaveFailing().value());
    v.network.timers->advance(60s);
    ASSERT_TRUE(spinUntil([&] { return !vaultSaveFailing().value(); }));
    EXPECT_EQ(synchronizationState().value(), SyncState::success);
    EXPECT_FALSE(v.vault->fileBehind());

    // The file holds the account.
    v.device.restart();
    auto reopened = v.device.vault(v.vault->publicDescription().index);
    runTask(reopened->authWithoutPassword());
    EXPECT_EQ(treeOf(*reopened->unlockedState()), QStringList{"account 1_0 Mail 0_0"});
}

TEST(SaveFailure, TheTimerTriesAFewTimesThenLeavesItToTheNextSynchronisationOrTheLock) {
    OpenVault v;
    v.device.vaultFiles->failWrites = 1000;
    runTask(storyAddInternetAccount(v.device.env, {"Mail", "me", "pw", std::nullopt, "0_0", std::nullopt, {}}, {}));
    EXPECT_EQ(v.refused(1000), 2);
    // Each try is armed once the one before has failed, after a longer delay.
    for (int turn = 0; turn < 10 && v.refused(1000) < 7; ++turn) {
        v.network.timers->advance(8min);
        ASSERT_TRUE(spinUntil([&] { return v.network.timers->activeCount() == 1 || v.refused(1000) == 7; }));
    }
    v.network.timers->advance(1h);
    QCoreApplication::processEvents();
    EXPECT_EQ(v.refused(1000), 7);
    EXPECT_EQ(v.network.timers->activeCount(), 0);
    EXPECT_EQ(synchronizationState().value(), SyncState::notSaved);

    // A synchronisation tries again; a lock forgets what it could not save.
    EXPECT_EQ(failureClass(v.vault->launchDeviceSynchro()), "std: disk full");
    EXPECT_EQ(v.refused(1000), 9);
    v.vault->lock();
    ASSERT_TRUE(spinUntil([&] { return !v.vault->rawContent(); }));
    EXPECT_FALSE(vaultSaveFailing().value());
    EXPECT_EQ(synchronizationState().value(), SyncState::failure);
}
