/*
 * Drives a vault orchestrator on a simulated device and checks the order of its events, the state
 * folded from them, its saves, its locks and its autolock timer. The tests put events straight
 * into the raw content, then have the publisher fold them or a synchronisation send and save them,
 * and compare what the vault exposes afterwards. Delays pass only when a test advances the
 * device's timers, and runTask drives a coroutine to its end before the next check.
 */
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "business_logic/platform_and_web_services/settings/simple_storage.h"
#include "business_logic/stories/engine_test_support.h"
#include "foundation/background_threads.h"
#include "foundation/sync_lock.h"
#include "support/simulated_device.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace kelvaro;
using namespace kelvaro::testing;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// gtest builds a new fixture for each test, so vaults, counters and files do not carry over
// between tests.
struct OneDevice : ::testing::Test {
    SimulatedNetwork network;
    // Built from the network, so it has to stay declared after it: members are initialised in
    // declaration order and destroyed in reverse.
    SimulatedDevice device{network};
};

// Keeps the order of the events but skips those that are not account creations, so a comparison of
// ids tells nothing about the other kinds.
QStringList idsOf(const std::vector<KelvaroEvent>& events) {
    QStringList ids;
    for (const auto& event : events) {
        if (const auto* account = std::get_if<InternetAccountCreationEvent>(&event.variant())) ids << account->elId;
    }
    return ids;
}

// Gives the same events at each call, which lets the fold be tested without creating a real shared
// vault.
class FixedSharedVault final : public SharedVaultEventSource {
public:
    explicit FixedSharedVault(std::vector<KelvaroEvent> events) : _events(std::move(events)) {}
    std::vector<KelvaroEvent> allSharedVaultEvents() const override { return _events; }

private:
    std::vector<KelvaroEvent> _events;
};

}  // namespace

TEST_F(OneDevice, AllVaultEventsListsAcceptedEventsByIndexThenTheQueue) {
    // Never authenticated, so it has no content; asking for its events must give an empty list
    // rather than fail.
    auto locked = device.env->newPersoVaultOrchestrator({7, "Locked"});
    EXPECT_TRUE(locked->_allVaultEvents().empty());

    auto vault = device.createVault("Perso");
    auto& content = vault->mutableRawContent();
    content.eventQueue.clear();
    // Inserted as 3, 0, 7, with gaps: the expected order 0, 3, 7 can come only from the index, not
    // from the order of insertion.
    content.eventList.emplace(3, accountCreation("1_3", "p"));
    content.eventList.emplace(0, accountCreation("1_0", "p"));
    content.eventList.emplace(7, accountCreation("1_7", "p"));
    content.eventQueue.push_back(accountCreation("1_8", "p"));
    content.eventQueue.push_back(accountCreation("1_9", "p"));
    EXPECT_EQ(idsOf(vault->_allVaultEvents()), (QStringList{"1_0", "1_3", "1_7", "1_8", "1_9"}));

    // The fold follows the same order and adds each shared vault's events, queue included.
    vault->sharing().sharedVaultOrchestrators.emplace_back(
        "1_20", std::make_shared<FixedSharedVault>(std::vector<KelvaroEvent>{accountCreation("2_1_0", "s")}));
    // An account of a shared vault gets that vault's id as a prefix: 2_1_0 inside 1_20 becomes
    // 1_20/2_1_0, and it comes after the vault's own accounts.
    const auto state = vault->publisher().initWithEvents();
    QStringList folded;
    for (const auto& account : state->internetAccounts) folded << account->id;
    EXPECT_EQ(folded, (QStringList{"1_0", "1_3", "1_7", "1_8", "1_9", "1_20/2_1_0"}));
    EXPECT_EQ(vault->unlockedState(), state);
}

TEST_F(OneDevice, EveryNewStateRecountsPasswordsAndAdvancesTheCounter) {
    auto vault = device.createVault("Perso");
    const int counterBefore = device.env->roots->vaultStateUpdateCounter.value();
    auto& queue = vault->mutableRawContent().eventQueue;
    queue.push_back(accountCreation("1_0", "shared-pw"));
    queue.push_back(accountCreation("1_1", "shared-pw"));
    queue.push_back(accountCreation("1_2", "Shared-pw"));
    queue.push_back(accountCreation("1_3", ""));
    // Events pushed into the raw content change nothing by themselves; the rebuild folds them and
    // recounts the passwords.
    vault->publisher()._rebuildFullState();

    // Matching is exact: of the four accounts two use "shared-pw", one differs by its capital, and
    // a trailing space finds none. The empty password counts 0 although account 1_3 has one.
    struct Case {
        const char* password;
        int count;
    } cases[] = {{"shared-pw", 2}, {"Shared-pw", 1}, {"shared-pw ", 0}, {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(vault->accountChecks().getPasswordOccurencesCount(c.password), c.count) << c.password;
    EXPECT_NE(device.env->roots->vaultStateUpdateCounter.value(), counterBefore);
    EXPECT_GT(device.browserRefreshes, 0);
}

// A replaced state is freed by a worker: once it has run, nothing of it is left, and a state
// someone still holds stays whole.
TEST_F(OneDevice, ARebuildFreesTheReplacedStateButNotOneStillHeld) {
    auto vault = device.createVault("Perso");
    vault->mutableRawContent().eventQueue.push_back(accountCreation("1_0", "pw"));
    vault->publisher()._rebuildFullState();
    // A weak pointer, so that the test does not itself keep alive the state it expects to see
    // freed.
    const std::weak_ptr<const PersoVaultStateUnlocked> dropped = vault->unlockedState();
    vault->publisher()._rebuildFullState();
    const auto held = vault->unlockedState();
    vault->publisher()._rebuildFullState();
    // The replaced state is released on a worker thread, so without this wait the check below
    // could run before the release.
    backgroundPool().waitForDone();
    EXPECT_TRUE(dropped.expired());
    ASSERT_EQ(held->internetAccounts.size(), 1u);
    EXPECT_EQ(held->internetAccounts[0]->password, "pw");
    EXPECT_NE(vault->unlockedState(), held);
}

TEST_F(OneDevice, PersistRecordsWhetherTheVaultHasAUserPassword) {
    struct Case {
        std::optional<QString> password;
        bool recorded;
    } cases[] = {{std::nullopt, false}, {QStringLiteral("9173 "), true}, {QStringLiteral("correct horse"), true}};
    for (const auto& c : cases) {
        auto vault = device.createVault(QStringLiteral("V") + c.password.value_or("none"), c.password);
        const auto index = vault->publicDescription().index;
        EXPECT_EQ(runTask(device.env->hasPasswordPersistor->hasPassword(index)), c.recorded);
        EXPECT_EQ(vault->password().hasPassword(), c.recorded);
    }

    // Saved again (every synchronisation saves), the settings are not written again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password.value_or("none").toStdString());
        auto vault = device.createVault(QStringLiteral("W") + c.password.value_or("none"), c.password);
        // With the settings file removed, a second write would make it reappear, which is how the
        // test notices one.
        const QString settings = device.env->files->getFile(SimpleStorage::kFileName);
        ASSERT_TRUE(QFile::remove(settings));
        runTask(vault->file().persist());
        EXPECT_FALSE(QFile::exists(settings));
        // The file is gone by now, so a true here has to come from what the program holds in
        // memory.
        EXPECT_EQ(runTask(device.env->hasPasswordPersistor->hasPassword(vault->publicDescription().index)), c.recorded);
    }

    // A locked orchestrator writes nothing.
    const int writes = device.vaultFiles->writes;
    auto locked = device.env->newPersoVaultOrchestrator({40, "Locked"});
    runTask(locked->file().persist());
    EXPECT_EQ(device.vaultFiles->writes, writes);
    EXPECT_FALSE(runTask(device.vaultFiles->read(40)));
}

TEST_F(OneDevice, LockWipesEverythingAndClearsOnlyItsOwnCurrentVault) {
    auto first = device.createVault("First", QStringLiteral("pw-first"));
    auto second = device.createVault("Second");
    auto& roots = *device.env->roots;
    auto& tree = *device.env->folderTreeStates;

    roots.setCurrentVault(first->publicDescription().index, false);
    tree.setSearch("bank");
    // Not the current vault, so its lock must leave the current one selected.
    second->lock();
    EXPECT_FALSE(second->isUnlocked());
    ASSERT_TRUE(roots.currentVault.value());
    EXPECT_EQ(roots.currentVault.value()->index, first->publicDescription().index);

    // Read after the second vault's lock, so that the difference counts the first one's refresh
    // alone.
    const int refreshes = device.browserRefreshes;
    first->lock();
    // No synchronisation is running, so the wipe is complete when lock() returns and can be
    // checked without waiting.
    EXPECT_TRUE(std::holds_alternative<std::shared_ptr<const PersoVaultStateLocked>>(first->value()));
    EXPECT_FALSE(first->rawContent());
    EXPECT_FALSE(first->password().checkPassword("pw-first"));
    EXPECT_EQ(first->accountChecks().getPasswordOccurencesCount("pw-first"), 0);
    EXPECT_TRUE(first->contacts().trustedContacts().empty());
    EXPECT_TRUE(first->password().encryptedMasterPasswordBackup().isEmpty());
    EXPECT_TRUE(first->_allVaultEvents().empty());
    EXPECT_FALSE(roots.currentVault.value());
    EXPECT_EQ(tree.searchState.value(), QString());
    EXPECT_EQ(device.browserRefreshes, refreshes + 1);
}

// A large vault's saves write the text kept from the save before for the events it held: what
// they write reads back as the vault, and nothing of that text outlives a lock.
TEST_F(OneDevice, SavesOfALargeVaultReadBackAndTheirKeptTextGoesWithALock) {
    const QString password = QStringLiteral("pw-large");
    auto vault = device.createVault("Large", password);
    // Each call queues its folders and then synchronises once, so the two calls below make
    // separate saves. The quotes inside the names must survive being written and read back.
    auto addFolders = [&](int from, int count) {
        for (int i = from; i < from + count; ++i)
            vault->mutableRawContent().eventQueue.push_back(FolderCreationEvent{
                QStringLiteral("1_f%1").arg(i), QStringLiteral("Folder \"%1\"").arg(i), QStringLiteral("0_0")});
        runTask(vault->synchro().launchDeviceSynchroThenRefreshState());
    };
    // Counts the events that creating the vault made, so the total below does not depend on their
    // number.
    const std::size_t initial = vault->_allVaultEvents().size();
    addFolders(0, 2100);
    EXPECT_TRUE(vault->file().holdsContentText());
    addFolders(2100, 30);  // written after the kept text
    const std::vector<KelvaroEvent> events = vault->_allVaultEvents();
    ASSERT_EQ(events.size(), initial + 2130);

    vault->lock();
    EXPECT_FALSE(vault->rawContent());
    EXPECT_FALSE(vault->file().holdsContentText());
    // The lock cleared the content, so the events compared next were read back from the saved
    // file.
    runTask(vault->password().authWithPassword(password));
    EXPECT_EQ(vault->_allVaultEvents(), events);
}

TEST_F(OneDevice, LockHidesAtOnceAndWipesAfterTheRunningSynchronisation) {
    auto vault = device.createVault("Perso");
    // Holds the synchronisation lock for 50 ms of simulated time. The timers come as a parameter,
    // which is copied into the coroutine frame; a capture would live only as long as the lambda
    // object.
    auto sync = device.env->syncLock->synchronized(
        nullptr,
        [](SyncScope&, FakeTimerFactory* timers) -> QCoro::Task<void> { co_await timers->sleep(milliseconds(50)); },
        device.timers.get());
    vault->lock();  // returns at once
    EXPECT_FALSE(vault->isUnlocked());
    EXPECT_FALSE(vault->unlockedState());
    EXPECT_TRUE(vault->rawContent().has_value());  // the synchronisation still works on it
    device.timers->advance(milliseconds(50));
    // The wipe waits its turn behind this task, so the content may be checked as gone only once
    // the task has ended.
    runTask(std::move(sync));
    EXPECT_FALSE(vault->rawContent().has_value());
}

TEST_F(OneDevice, AutolockExpiryLogsLocksThenCallsBack) {
    auto vault = device.createVault("Perso");
    std::vector<std::string> journal;
    auto listener = vault->subscribe([&] { journal.push_back(vault->isUnlocked() ? "unlocked" : "locked"); });
    vault->setAutolockTimer(30, [&] { journal.push_back("callback"); });

    device.timers->advance(seconds(20));
    vault->resetAutolockDelay();  // activity: 30 s again from now
    // 40 s since the start, past the first 30 s deadline; the reset at 20 s moved it to 50 s,
    // which the next 10 s reach exactly.
    device.timers->advance(seconds(20));
    EXPECT_TRUE(vault->isUnlocked());
    device.timers->advance(seconds(10));
    // The listener reads the vault when notified, so "locked" coming first shows that the vault
    // was already locked when the callback ran.
    EXPECT_EQ(journal, (std::vector<std::string>{"locked", "callback"}));
    EXPECT_TRUE(device.reporter->logs.contains("Autolock delay (30 s) expired. Locking."));

    // Cancelled: nothing fires, and a reset has nothing to restart.
    runTask(vault->password().authWithoutPassword());
    vault->setAutolockTimer(5, [&] { journal.push_back("again"); });
    vault->cancelAutolockTimer();
    vault->resetAutolockDelay();
    // Far beyond the 5 s delay, so a timer still armed, or armed again by the reset, would have
    // locked the vault.
    device.timers->advance(seconds(60));
    EXPECT_TRUE(vault->isUnlocked());
}
