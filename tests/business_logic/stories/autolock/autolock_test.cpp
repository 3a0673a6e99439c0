// Auto-lock: the effective delay of each vault, the stories that store the preferences, and the
// vault screen's timer, driven by the fake clock.
#include "../engine_test_support.h"
#include "../pro_vault/pro_vault_test_support.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "business_logic/platform_and_web_services/settings/simple_storage.h"
#include "business_logic/stories/autolock/autolock_stories.h"
#include "business_logic/stories/autolock/autolocked_vault.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "support/recording_error_reporter.h"

#include <boost/json/value.hpp>

#include <QFile>

namespace kelvaro::testing {
namespace {

using std::chrono::seconds;

TEST(AutolockDelayRule, CombinesTheUsersChoiceWithTheServersDefaultAndMaximum) {
    struct Case {
        const char* name;
        std::optional<std::int64_t> serverDefault, serverMax, user;
        std::int64_t delay, maxDelay;
    };
    const std::vector<Case> cases = {
        {"nothing stored", {}, {}, {}, 1800, 43200},
        {"the user's option", {}, {}, 3600, 3600, 43200},
        {"the 0s option", {}, {}, 0, 0, 43200},
        {"the user's option under the maximum", 300, 3600, 45, 45, 3600},
        {"capped by the maximum", {}, 900, 3600, 900, 900},
        {"a user delay that is no option: the server default", 300, {}, 600, 300, 43200},
        {"a user delay that is no option, no server default", {}, {}, 600, 1800, 43200},
        {"a server default that is no option", 100, {}, {}, 1800, 43200},
        // The fallbacks never exceed the server's maximum: the longest option within it.
        {"capped to a value that is no option", {}, 600, 3600, 300, 600},
        {"a server default above the maximum", 3600, 900, {}, 900, 900},
        {"the platform default above the maximum", {}, 60, {}, 60, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = _initAutolockDelayState(c.serverDefault, c.serverMax, c.user);
        EXPECT_EQ(result.delay, c.delay);
        EXPECT_EQ(result.maxDelay, c.maxDelay);
    }
}

// Timers fired by hand that notice a handle destroyed by its own callback, which Qt's timers
// do not survive.
class HandFiredTimers final : public TimerFactory {
public:
    struct Entry {
        std::function<void()> callback;
        bool active = true;
        bool firing = false;
        bool destroyedWhileFiring = false;
    };
    class Handle final : public TimerHandle {
    public:
        explicit Handle(std::shared_ptr<Entry> entry) : _entry(std::move(entry)) {}
        ~Handle() override {
            if (_entry->firing) _entry->destroyedWhileFiring = true;
            _entry->active = false;
        }
        void cancel() override { _entry->active = false; }
        bool isActive() const override { return _entry->active; }

    private:
        std::shared_ptr<Entry> _entry;
    };

    std::unique_ptr<TimerHandle> singleShot(std::chrono::milliseconds, std::function<void()> callback) override {
        auto entry = std::make_shared<Entry>();
        entry->callback = std::move(callback);
        entries.push_back(entry);
        return std::make_unique<Handle>(entry);
    }
    std::unique_ptr<TimerHandle> periodic(std::chrono::milliseconds, std::function<void()>) override {
        throw std::logic_error("not used");
    }
    void fireLatest() {
        auto entry = entries.back();
        if (!entry->active) return;
        entry->active = false;
        entry->firing = true;
        entry->callback();
        entry->firing = false;
    }

    std::vector<std::shared_ptr<Entry>> entries;
};

class HookedVault final : public AutolockedVault {
public:
    using AutolockedVault::AutolockedVault;
    std::function<void()> onLock;

protected:
    void _autolockVault() override { onLock(); }
};

TEST(AutolockedVaultTimer, ALockThatCancelsOrReArmsTheTimerLeavesTheFiringHandleAlive) {
    auto timers = std::make_shared<HandFiredTimers>();
    HookedVault vault(timers, std::make_shared<RecordingErrorReporter>());
    int callbacks = 0;
    // What the vault screen's effect does when the lock clears the current vault.
    vault.onLock = [&] { vault.cancelAutolockTimer(); };
    vault.setAutolockTimer(60, [&] { ++callbacks; });
    timers->fireLatest();
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(vault.isAutolockTimerPending());

    vault.onLock = [&] { vault.setAutolockTimer(30, [&] { ++callbacks; }); };
    vault.setAutolockTimer(60, [&] { ++callbacks; });
    timers->fireLatest();
    EXPECT_TRUE(vault.isAutolockTimerPending());
    timers->fireLatest();
    for (const auto& entry : timers->entries) EXPECT_FALSE(entry->destroyedWhileFiring);
}

class AutolockTest : public ::testing::Test {
protected:
    void SetUp() override { reporter.shareWith(device.reporter); }
    std::shared_ptr<PersoVaultOrchestrator> openVault(const QString& name) {
        auto vault = device.createVault(name, QStringLiteral("autolock secret"));
        device.env->roots->setCurrentVault(vault->publicDescription().index, false);
        return vault;
    }
    AutolockDelayStates& states() { return *device.env->autolockDelayStates; }
    void advance(seconds by) { network.timers->advance(by); }

    SimulatedNetwork network;
    SimulatedDevice device{network};
    ScopedRecordingReporter reporter;
    Observable<bool> visible{true};
    int locks = 0;
};

TEST_F(AutolockTest, OneVaultsServerAnswerNeverChangesAnotherVaultsDelay) {
    auto first = openVault(QStringLiteral("First"));
    runTask(storySetAutolockDelay(device.env, 300));
    EXPECT_EQ(states().autolockDelayNotifier.value(), 300);
    const std::int64_t other = first->publicDescription().index + 7;

    runTask(subStoryApplyServerAutolockDelays(device.env, 60, 900, other));
    EXPECT_EQ(states().autolockDelayNotifier.value(), 300);
    EXPECT_EQ(states().autolockMaxDelayNotifier.value(), 43200);
    EXPECT_EQ(runTask(ServerMaxLockDelayPersistor(device.env->settings).get(other)), 900);

    // Once that vault is current, its own delays show.
    device.env->roots->setCurrentVault(other, true);
    EXPECT_EQ(states().autolockDelayNotifier.value(), 60);
    EXPECT_EQ(states().autolockMaxDelayNotifier.value(), 900);
    device.env->roots->setCurrentVault(first->publicDescription().index, false);
    EXPECT_EQ(states().autolockDelayNotifier.value(), 300);

    // A server that stops sending its values removes them.
    runTask(subStoryApplyServerAutolockDelays(device.env, std::nullopt, std::nullopt, other));
    EXPECT_FALSE(runTask(ServerMaxLockDelayPersistor(device.env->settings).get(other)).has_value());
    EXPECT_TRUE(reporter->reports.empty());
}

// Every unlock brings the server's delays; the settings file, whose write waits for the disk, is
// written only when they change, and a stored value that does not read is replaced.
TEST_F(AutolockTest, TheServersDelaysAreWrittenOnlyWhenTheyChange) {
    const std::int64_t index = openVault(QStringLiteral("Perso"))->publicDescription().index;
    QFile file(device.env->files->getFile(SimpleStorage::kFileName));
    // A mark put into the file behind the store's back, which stays until the store writes it.
    const auto mark = [&file] {
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        ASSERT_TRUE(text.startsWith('{'));
        text.insert(1, R"("mark":1,)");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
    };
    const auto marked = [&file] {
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const bool found = file.readAll().contains(R"("mark":1)");
        file.close();
        return found;
    };
    runTask(subStoryApplyServerAutolockDelays(device.env, 60, 900, index));
    mark();
    runTask(subStoryApplyServerAutolockDelays(device.env, 60, 900, index));
    EXPECT_TRUE(marked());

    struct Case {
        std::optional<std::int64_t> serverDefault, serverMax;
    };
    for (const Case change : {Case{120, 900}, Case{120, 1800}, Case{std::nullopt, 1800}, Case{std::nullopt, {}}}) {
        mark();
        runTask(subStoryApplyServerAutolockDelays(device.env, change.serverDefault, change.serverMax, index));
        EXPECT_FALSE(marked());
        EXPECT_EQ(runTask(ServerDefaultLockDelayPersistor(device.env->settings).get(index)), change.serverDefault);
        EXPECT_EQ(runTask(ServerMaxLockDelayPersistor(device.env->settings).get(index)), change.serverMax);
    }

    runTask(device.env->settings->set(SimpleStorage::buildKeyForVault(index, ServerMaxLockDelayPersistor::kName),
                                      boost::json::value("not a number")));
    runTask(subStoryApplyServerAutolockDelays(device.env, 60, 900, index));
    EXPECT_EQ(runTask(ServerMaxLockDelayPersistor(device.env->settings).get(index)), 900);
    EXPECT_TRUE(reporter->reports.empty());
}

TEST_F(AutolockTest, PreferenceStoriesStoreForTheCurrentVaultAndReportWithoutOne) {
    auto vault = openVault(QStringLiteral("Perso"));
    const std::int64_t index = vault->publicDescription().index;
    runTask(storySetAutolockDelay(device.env, std::nullopt));
    EXPECT_FALSE(runTask(LockDelayPersistor(device.env->settings).getAutolockDelayInSeconds(index)).has_value());
    runTask(storySetAutolockDelay(device.env, 900));
    runTask(storySetShouldAutolockWithSession(device.env, true));
    EXPECT_TRUE(states().shouldAutolockWithSessionState.value());

    // Read back after a restart.
    device.restart();
    device.env->roots->setCurrentVault(index, false);
    EXPECT_EQ(states().autolockDelayNotifier.value(), 1800);
    runTask(storyInitAutolockDelay(device.env));
    runTask(storyInitShouldAutolockWithSession(device.env));
    EXPECT_EQ(states().autolockDelayNotifier.value(), 900);
    EXPECT_TRUE(states().shouldAutolockWithSessionState.value());
    EXPECT_TRUE(reporter->reports.empty());

    device.env->roots->currentVault.setValue(std::nullopt);
    runTask(storySetShouldAutolockWithSession(device.env, false));
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports[0].storyName, QStringLiteral("storySetShouldAutolockWithSession"));
    EXPECT_TRUE(states().shouldAutolockWithSessionState.value());
}

TEST_F(AutolockTest, FiresAfterExactlyTheDelayWipesTheVaultAndLeavesNoCurrentVault) {
    auto vault = openVault(QStringLiteral("Perso"));
    runTask(storySetAutolockDelay(device.env, 60));
    AutolockTimerEffect effect(
        device.env, [this] { ++locks; }, visible);
    advance(seconds(600));
    EXPECT_TRUE(vault->isUnlocked());  // visible: no timer

    visible.setValue(false);
    advance(seconds(59));
    EXPECT_TRUE(vault->isUnlocked());
    advance(seconds(1));
    ASSERT_TRUE(spinUntil([&] { return !vault->isUnlocked(); }));
    EXPECT_EQ(locks, 1);
    EXPECT_EQ(vault->unlockedState(), nullptr);
    EXPECT_FALSE(vault->rawContent().has_value());
    EXPECT_FALSE(device.env->roots->currentVault.value().has_value());
    EXPECT_TRUE(device.reporter->logs.contains(QStringLiteral("Autolock delay (60 s) expired. Locking.")));
    advance(seconds(600));
    EXPECT_EQ(locks, 1);
}

TEST_F(AutolockTest, ActivityAndShowingTheWindowPostponeTheLock) {
    auto vault = openVault(QStringLiteral("Perso"));
    runTask(storySetAutolockDelay(device.env, 60));
    AutolockTimerEffect effect(
        device.env, [this] { ++locks; }, visible);
    visible.setValue(false);

    // A browser extension's request restarts the delay.
    advance(seconds(50));
    vault->resetAutolockDelay();
    advance(seconds(59));
    EXPECT_TRUE(vault->isUnlocked());

    // Shown again: no lock at all; hidden again: a whole delay.
    visible.setValue(true);
    advance(seconds(600));
    EXPECT_TRUE(vault->isUnlocked());
    visible.setValue(false);
    advance(seconds(59));
    EXPECT_TRUE(vault->isUnlocked());

    // A new delay while hidden starts the timer again with it.
    runTask(storySetAutolockDelay(device.env, 30));
    advance(seconds(29));
    EXPECT_TRUE(vault->isUnlocked());
    advance(seconds(1));
    ASSERT_TRUE(spinUntil([&] { return !vault->isUnlocked(); }));
    EXPECT_EQ(locks, 1);
}

TEST_F(AutolockTest, ALockDuringASynchronisationHidesTheVaultAtOnceAndLosesNothing) {
    auto vault = openVault(QStringLiteral("Perso"));
    const std::int64_t index = vault->publicDescription().index;
    runTask(vault->synchro().launchDeviceSynchro());
    runTask(storySetAutolockDelay(device.env, 30));
    AutolockTimerEffect effect(
        device.env, [this] { ++locks; }, visible);

    const QString id = vault->events()._nextElementID();
    vault->events().addEvent(accountCreation(id, QStringLiteral("kept")));
    auto& transport = network.transport;
    transport.clearExchanges();
    transport.delay("update-perso-vault-events", seconds(60));
    auto synchro = vault->synchro().launchDeviceSynchro();
    ASSERT_TRUE(spinUntil([&] { return !transport.exchangesTo("update-perso-vault-events").empty(); }));

    visible.setValue(false);
    advance(seconds(30));
    QCoreApplication::processEvents();
    // Hidden at once; the content stays until the synchronisation that holds the lock ends.
    EXPECT_FALSE(vault->isUnlocked());
    EXPECT_FALSE(device.env->roots->currentVault.value().has_value());
    EXPECT_TRUE(vault->rawContent().has_value());
    advance(seconds(30));
    runTask(std::move(synchro));
    ASSERT_TRUE(spinUntil([&] { return !vault->rawContent().has_value(); }));
    EXPECT_EQ(locks, 1);

    runTask(vault->password().authWithPassword(QStringLiteral("autolock secret")));
    EXPECT_TRUE(vault->rawContent()->eventQueue.empty());
    const auto state = vault->unlockedState();
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(state->internetAccounts.size(), 1u);
    EXPECT_EQ(state->internetAccounts[0]->id, id);
    EXPECT_EQ(device.vault(index), vault);
}

TEST(ProAutolockTest, TheServersMaximumBindsTheTimerOfAnOpenProVault) {
    ProNetwork net;
    net.server->settings.maxAutolockDelay = 900;
    ProDevice laptop(net, QStringLiteral("laptop"));
    auto vault = laptop.setUpNewUser(kAlice);
    const std::int64_t index = vault->publicDescription().index;
    runTask(vault->lock());
    auto& env = laptop.device.env;
    runTask(LockDelayPersistor(env->settings).setAutolockDelayInSeconds(index, 3600));
    laptop.unlockOnline(vault);
    env->roots->setCurrentVault(index, true);
    EXPECT_EQ(env->autolockDelayStates->autolockDelayNotifier.value(), 900);
    EXPECT_EQ(env->autolockDelayStates->autolockMaxDelayNotifier.value(), 900);

    Observable<bool> visible{false};
    int locks = 0;
    AutolockTimerEffect effect(
        env, [&] { ++locks; }, visible);
    net.network.timers->advance(seconds(899));
    EXPECT_TRUE(vault->isUnlocked());
    net.network.timers->advance(seconds(1));
    ASSERT_TRUE(spinUntil([&] { return !vault->isUnlocked(); }));
    EXPECT_EQ(locks, 1);
    EXPECT_FALSE(env->roots->currentVault.value().has_value());
}

}  // namespace
}  // namespace kelvaro::testing
