// A vault that cannot be saved on this computer (a full disk, a folder it may not write): the
// user is told, the synchronisation indicator shows it until a save succeeds, and the save is
// tried again on a bounded schedule and once more when the vault locks; what the lock cannot
// keep, the user is told too.
#include "business_logic/stories/elements/element_stories.h"
#include "business_logic/stories/elements/story_benches.h"
#include "business_logic/stories/setup/vault_removal_stories.h"
#include "foundation/async.h"

#include <QDir>

#include <gtest/gtest.h>

#include <chrono>

using namespace kelvaro;
using namespace kelvaro::testing;
using namespace std::chrono_literals;

namespace {

// Writes that failed so far, of those the disk was set to refuse.
int refused(const PersoBench& v, int setUp) {
    return setUp - v.device.vaultFiles->failWrites;
}

QString blockFile(const PersoBench& v, const QString& pattern) {
    return blockFileWithAFolder(v.device.dir.path(), pattern);
}

}  // namespace

TEST(SaveFailure, AnAccountSentButNotSavedHereIsShownNotSavedUntilATryOfTheTimerSavesIt) {
    PersoBench v;
    const auto storedEvents = [&v] {
        return v.network.personalServer->eventsOf(*v.vault->rawContent()->metadata.syncID).size();
    };
    const std::size_t stored = storedEvents();
    // The synchronisation's save, its error path's, and the timer's first try fail.
    v.device.vaultFiles->failWrites = 3;
    int successes = 0, errors = 0;
    runTask(storyAddInternetAccount(v.device.env, {"Mail", "me", "pw", std::nullopt, "0_0", std::nullopt, {}},
                                    {[&] { ++errors; }, [&] { ++successes; }}));

    // Created, and on the server; but not saved here, which the indicator tells.
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(storedEvents(), stored + 1);
    EXPECT_EQ(v.device.env->indicators->synchronizationState().value(), SyncState::notSaved);
    EXPECT_TRUE(v.device.env->indicators->vaultSaveFailing().value());
    EXPECT_TRUE(v.vault->file().fileBehind());

    // A synchronisation started meanwhile turns the indicator, then shows the vault unsaved again.
    v.device.env->indicators->syncLoaderStart();
    EXPECT_EQ(v.device.env->indicators->synchronizationState().value(), SyncState::syncing);
    v.device.env->indicators->syncLoaderSuccess();
    EXPECT_EQ(v.device.env->indicators->synchronizationState().value(), SyncState::notSaved);

    v.network.timers->advance(30s);
    ASSERT_TRUE(spinUntil([&] { return refused(v, 3) == 3; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(v.device.env->indicators->vaultSaveFailing().value());
    v.network.timers->advance(60s);
    ASSERT_TRUE(spinUntil([&] { return !v.device.env->indicators->vaultSaveFailing().value(); }));
    EXPECT_EQ(v.device.env->indicators->synchronizationState().value(), SyncState::success);
    EXPECT_FALSE(v.vault->file().fileBehind());

    // The file holds the account.
    v.device.restart();
    auto reopened = v.device.vault(v.vault->publicDescription().index);
    runTask(reopened->password().authWithPassword("pw-1"));
    EXPECT_EQ(treeOf(*reopened->unlockedState()), QStringList{"account 1_0 Mail 0_0"});
}

// Out of reach of the server and unable to save at first: the synchronisation failed at the
// server, not because of the save, so saving the file later leaves the failure shown.
TEST(SaveFailure, ASynchronisationThatFailedAtTheServerStaysFailedOnceTheFileIsSaved) {
    PersoBench v;
    v.offline();
    v.device.vaultFiles->failWrites = 2;
    runTask(storyAddInternetAccount(v.device.env, {"Mail", "me", "pw", std::nullopt, "0_0", std::nullopt, {}}, {}));
    EXPECT_EQ(v.device.env->indicators->synchronizationState().value(), SyncState::notSaved);
    ASSERT_TRUE(v.device.env->indicators->vaultSaveFailing().value());
    for (int turn = 0; turn < 5 && v.device.env->indicators->vaultSaveFailing().value(); ++turn) {
        v.network.timers->advance(8min);
        ASSERT_TRUE(spinUntil([&] {
            return !v.device.env->indicators->vaultSaveFailing().value() || v.network.timers->activeCount() == 1;
        }));
    }
    ASSERT_FALSE(v.device.env->indicators->vaultSaveFailing().value());
    EXPECT_EQ(v.device.env->indicators->synchronizationState().value(), SyncState::failure);
}

TEST(SaveFailure, TheTimerTriesAFewTimesThenLeavesItToTheNextSynchronisationOrTheLock) {
    PersoBench v;
    v.device.vaultFiles->failWrites = 1000;
    runTask(storyAddInternetAccount(v.device.env, {"Mail", "me", "pw", std::nullopt, "0_0", std::nullopt, {}}, {}));
    EXPECT_EQ(refused(v, 1000), 2);
    // Each try is armed once the one before has failed, after a longer delay.
    for (int turn = 0; turn < 10 && refused(v, 1000) < 7; ++turn) {
        v.network.timers->advance(8min);
        ASSERT_TRUE(spinUntil([&] { return v.network.timers->activeCount() == 1 || refused(v, 1000) == 7; }));
    }
    v.network.timers->advance(1h);
    QCoreApplication::processEvents();
    EXPECT_EQ(refused(v, 1000), 7);
    EXPECT_EQ(v.network.timers->activeCount(), 0);
    EXPECT_EQ(v.device.env->indicators->synchronizationState().value(), SyncState::notSaved);

    // A synchronisation tries again, and so does the lock; the account is on the server, so
    // the lock loses nothing.
    EXPECT_EQ(failureClass(v.vault->synchro().launchDeviceSynchro()), "std: disk full");
    EXPECT_EQ(refused(v, 1000), 9);
    v.device.env->indicators->dismissVaultChangesLostAtLock();
    v.vault->lock();
    ASSERT_TRUE(spinUntil([&] { return !v.vault->rawContent(); }));
    EXPECT_EQ(refused(v, 1000), 10);
    EXPECT_TRUE(v.device.env->indicators->vaultChangesLostAtLock().value().isEmpty());
    EXPECT_FALSE(v.device.env->indicators->vaultSaveFailing().value());
    EXPECT_EQ(v.device.env->indicators->synchronizationState().value(), SyncState::failure);
}

TEST(SaveFailure, ASharedVaultNotSavedHereIsShownNotSavedUntilATryOfTheTimerSavesIt) {
    PersoBench v;
    const QString shared = runTask(v.vault->sharing().createSharedVault(QStringLiteral("Team"), QStringLiteral("Ann")));
    const QString blocked = blockFile(v, QStringLiteral("*.sharedVault*"));
    runTask(storyAddInternetAccount(v.device.env, {"Mail", "me", "pw", std::nullopt, shared + "/0_0", std::nullopt, {}},
                                    {}));

    // Sent, but not saved here: the indicator tells it as for the vault's own file.
    EXPECT_TRUE(v.allSent());
    EXPECT_FALSE(v.vault->file().fileBehind());
    EXPECT_EQ(v.device.env->indicators->synchronizationState().value(), SyncState::notSaved);
    EXPECT_TRUE(v.device.env->indicators->vaultSaveFailing().value());

    ASSERT_TRUE(QDir(blocked).removeRecursively());
    v.network.timers->advance(30s);
    ASSERT_TRUE(spinUntil([&] { return !v.device.env->indicators->vaultSaveFailing().value(); }));
    // The synchronisation failed only because it could not save: once saved, all is in order.
    EXPECT_EQ(v.device.env->indicators->synchronizationState().value(), SyncState::success);

    // The shared vault's file holds the account.
    v.device.restart();
    auto reopened = v.device.vault(v.vault->publicDescription().index);
    runTask(reopened->password().authWithPassword("pw-1"));
    EXPECT_TRUE(treeOf(*reopened->unlockedState()).contains("account " + shared + "/1_1_0 Mail " + shared + "/0_0"))
        << treeOf(*reopened->unlockedState()).join(", ").toStdString();
}

// Offline, so that the change reaches neither the server nor, at first, the disk: the lock
// saves it once more before the content goes.
TEST(SaveFailure, ALockSavesWhatTheLastSaveCouldNot) {
    for (const bool inSharedVault : {false, true}) {
        SCOPED_TRACE(inSharedVault ? "in a shared vault" : "in the vault");
        PersoBench v;
        v.device.env->indicators->dismissVaultChangesLostAtLock();
        const QString shared =
            runTask(v.vault->sharing().createSharedVault(QStringLiteral("Team"), QStringLiteral("Ann")));
        v.offline();
        QString blocked;
        if (inSharedVault)
            blocked = blockFile(v, QStringLiteral("*.sharedVault*"));
        else
            v.device.vaultFiles->failWrites = 1;
        const QString parent = inSharedVault ? shared + "/0_0" : QStringLiteral("0_0");
        runTask(
            storyAddInternetAccount(v.device.env, {"Mail", "me", "pw", std::nullopt, parent, std::nullopt, {}}, {}));
        ASSERT_TRUE(v.device.env->indicators->vaultSaveFailing().value());
        if (inSharedVault) ASSERT_TRUE(QDir(blocked).removeRecursively());

        v.vault->lock();
        ASSERT_TRUE(spinUntil([&] { return !v.vault->rawContent(); }));
        EXPECT_FALSE(v.device.env->indicators->vaultSaveFailing().value());
        EXPECT_TRUE(v.device.env->indicators->vaultChangesLostAtLock().value().isEmpty());

        runTask(v.vault->password().authWithPassword("pw-1"));
        const QStringList tree = treeOf(*v.vault->unlockedState());
        EXPECT_EQ(tree.filter(QStringLiteral(" Mail ")).size(), 1) << tree.join(", ").toStdString();
    }
}

// An auto-lock still wipes the vault when its save fails again, or does not end within its
// wait; the user is then told that the changes the server lacks are lost. The vault leaves the
// screens at once all the same.
TEST(SaveFailure, ALockThatCannotSaveTellsWhatIsLostAndLocksAll) {
    for (const bool hangs : {false, true}) {
        SCOPED_TRACE(hangs ? "a save that hangs" : "a save that fails");
        PersoBench v;
        v.device.env->indicators->dismissVaultChangesLostAtLock();
        v.offline();
        v.device.vaultFiles->failWrites = hangs ? 1 : 1000;
        runTask(storyAddInternetAccount(v.device.env, {"Mail", "me", "pw", std::nullopt, "0_0", std::nullopt, {}}, {}));
        ASSERT_TRUE(v.vault->file().fileBehind());
        if (hangs) v.device.vaultFiles->holdWrites();

        bool lockedBack = false;
        v.vault->setAutolockTimer(60, [&] { lockedBack = true; });
        v.network.timers->advance(60s);
        EXPECT_TRUE(lockedBack);
        EXPECT_FALSE(v.vault->isUnlocked());
        if (hangs) {
            ASSERT_TRUE(spinUntil([&] { return v.device.vaultFiles->heldWrites() == 1; }));
            EXPECT_TRUE(v.vault->rawContent());
            v.network.timers->advance(15s);
        }
        ASSERT_TRUE(spinUntil([&] { return !v.vault->rawContent(); }));
        EXPECT_EQ(v.device.env->indicators->vaultChangesLostAtLock().value(), QStringList{"Perso"});
        EXPECT_FALSE(v.device.env->indicators->vaultSaveFailing().value());

        // A save that ends after all takes the word back.
        if (hangs) {
            v.device.vaultFiles->releaseWrites();
            ASSERT_TRUE(
                spinUntil([&] { return v.device.env->indicators->vaultChangesLostAtLock().value().isEmpty(); }));
            runTask(v.vault->password().authWithPassword("pw-1"));
            EXPECT_EQ(treeOf(*v.vault->unlockedState()), QStringList{"account 1_0 Mail 0_0"});
        }
    }
}

// The lock of a vault being removed saves nothing and says nothing lost; a save a timer began
// still ends before the files go, so none comes back.
TEST(SaveFailure, ARemovedVaultIsNotSavedAtItsLockAndLeavesNoFile) {
    PersoBench v;
    v.device.env->indicators->dismissVaultChangesLostAtLock();
    const QString shared = runTask(v.vault->sharing().createSharedVault(QStringLiteral("Team"), QStringLiteral("Ann")));
    v.offline();
    v.device.vaultFiles->failWrites = 1;
    runTask(storyAddInternetAccount(v.device.env, {"Mail", "me", "pw", std::nullopt, "0_0", std::nullopt, {}}, {}));
    ASSERT_TRUE(v.vault->file().fileBehind());
    v.device.vaultFiles->failWrites = 1000;
    // The timer's try is under way when the removal starts.
    v.device.vaultFiles->holdWrites();
    v.network.timers->advance(30s);
    ASSERT_TRUE(spinUntil([&] { return v.device.vaultFiles->heldWrites() == 1; }));

    const std::int64_t index = v.vault->publicDescription().index;
    bool removed = false;
    detach(
        [](std::shared_ptr<DeviceEnvironment> env, std::int64_t index, bool* removed) -> QCoro::Task<void> {
            co_await subStoryRevokeAndDeletePersoVault(env, index);
            *removed = true;
        }(v.device.env, index, &removed),
        QStringLiteral("test"));
    // The removal has begun: it queued this device's removal.
    ASSERT_TRUE(spinUntil([&] {
        const auto& content = v.vault->rawContent();
        return content && !content->eventQueue.empty() &&
               std::holds_alternative<DeviceRemovalEvent>(content->eventQueue.back().variant());
    }));
    v.device.vaultFiles->releaseWrites();
    ASSERT_TRUE(spinUntil([&] { return removed; }));

    EXPECT_TRUE(v.device.env->indicators->vaultChangesLostAtLock().value().isEmpty());
    const QDir dir(v.device.dir.path());
    EXPECT_EQ(dir.entryList({QStringLiteral("*vault") + QString::number(index) + QStringLiteral(".*")}), QStringList{});
}
