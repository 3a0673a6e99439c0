// A vault that cannot be saved on this computer (a full disk, a folder it may not write): the
// user is told, the synchronisation indicator shows it until a save succeeds, and the save is
// tried again on a bounded schedule.
#include "business_logic/stories/elements/element_stories.h"
#include "business_logic/stories/elements/story_benches.h"

#include <QDir>
#include <QFile>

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

// A folder with something in it where the only file of the pattern stands: no save can replace
// it until the folder goes. Gives the folder's path.
QString blockFile(const PersoBench& v, const QString& pattern) {
    const QDir dir(v.device.dir.path());
    const QStringList files = dir.entryList({pattern}, QDir::Files);
    EXPECT_EQ(files.size(), 1);
    if (files.size() != 1) return QString();
    const QString path = dir.filePath(files.front());
    EXPECT_TRUE(QFile::remove(path));
    EXPECT_TRUE(dir.mkpath(files.front() + QStringLiteral("/in-the-way")));
    return path;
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
    EXPECT_EQ(synchronizationState().value(), SyncState::notSaved);
    EXPECT_TRUE(vaultSaveFailing().value());
    EXPECT_TRUE(v.vault->fileBehind());

    // A synchronisation started meanwhile turns the indicator, then shows the vault unsaved again.
    syncLoaderStart();
    EXPECT_EQ(synchronizationState().value(), SyncState::syncing);
    syncLoaderSuccess();
    EXPECT_EQ(synchronizationState().value(), SyncState::notSaved);

    v.network.timers->advance(30s);
    ASSERT_TRUE(spinUntil([&] { return refused(v, 3) == 3; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(vaultSaveFailing().value());
    v.network.timers->advance(60s);
    ASSERT_TRUE(spinUntil([&] { return !vaultSaveFailing().value(); }));
    EXPECT_EQ(synchronizationState().value(), SyncState::success);
    EXPECT_FALSE(v.vault->fileBehind());

    // The file holds the account.
    v.device.restart();
    auto reopened = v.device.vault(v.vault->publicDescription().index);
    runTask(reopened->authWithPassword("pw-1"));
    EXPECT_EQ(treeOf(*reopened->unlockedState()), QStringList{"account 1_0 Mail 0_0"});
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
    EXPECT_EQ(synchronizationState().value(), SyncState::notSaved);

    // A synchronisation tries again; a lock forgets what it could not save.
    EXPECT_EQ(failureClass(v.vault->launchDeviceSynchro()), "std: disk full");
    EXPECT_EQ(refused(v, 1000), 9);
    v.vault->lock();
    ASSERT_TRUE(spinUntil([&] { return !v.vault->rawContent(); }));
    EXPECT_FALSE(vaultSaveFailing().value());
    EXPECT_EQ(synchronizationState().value(), SyncState::failure);
}

TEST(SaveFailure, ASharedVaultNotSavedHereIsShownNotSavedUntilATryOfTheTimerSavesIt) {
    PersoBench v;
    const QString shared = runTask(v.vault->createSharedVault(QStringLiteral("Team"), QStringLiteral("Ann")));
    const QString blocked = blockFile(v, QStringLiteral("*.sharedVault*"));
    runTask(storyAddInternetAccount(v.device.env, {"Mail", "me", "pw", std::nullopt, shared + "/0_0", std::nullopt, {}},
                                    {}));

    // Sent, but not saved here: the indicator tells it as for the vault's own file.
    EXPECT_TRUE(v.allSent());
    EXPECT_FALSE(v.vault->fileBehind());
    EXPECT_EQ(synchronizationState().value(), SyncState::notSaved);
    EXPECT_TRUE(vaultSaveFailing().value());

    ASSERT_TRUE(QDir(blocked).removeRecursively());
    v.network.timers->advance(30s);
    ASSERT_TRUE(spinUntil([&] { return !vaultSaveFailing().value(); }));
    // The outcome of the synchronisation that could not save shows again.
    EXPECT_EQ(synchronizationState().value(), SyncState::failure);

    // The shared vault's file holds the account.
    v.device.restart();
    auto reopened = v.device.vault(v.vault->publicDescription().index);
    runTask(reopened->authWithPassword("pw-1"));
    EXPECT_TRUE(treeOf(*reopened->unlockedState()).contains("account " + shared + "/1_1_0 Mail " + shared + "/0_0"))
        << treeOf(*reopened->unlockedState()).join(", ").toStdString();
}
