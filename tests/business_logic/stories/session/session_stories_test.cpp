// Logout, forced synchronisation, device revocation, the secure-clipboard preference and the
// screen-capture protection, on simulated devices and fake timers.
#include "business_logic/stories/session/session_stories.h"
#include "business_logic/business_state/element_states/perso_device_state.h"
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/devices/device_states.h"
#include "business_logic/external_models/pro_server/pro_authorized_device.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/perso_event_test_support.h"
#include "business_logic/stories/pro_vault/pro_vault_test_support.h"
#include "support/simulated_device.h"

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;
using namespace std::chrono_literals;

namespace {

// Runs the session stories on simulated devices and checks which callbacks they make, what they
// leave in the indicators and what becomes of the vaults. OpenVault is the usual start: a personal
// vault that is unlocked, synchronised and set as current, because logout, forced synchronisation
// and revocation take the current vault from the environment and are not given one. The capture
// test needs no vault, only fake timers, and the last test uses two pro devices of one user. Locks
// and timer effects may finish on a later turn of the event loop, so some tests process events
// before they look.
struct OpenVault {
    // Comes before the device, which is built on it and must be destroyed first.
    SimulatedNetwork network;
    SimulatedDevice device{network};
    std::shared_ptr<PersoVaultOrchestrator> vault;

    OpenVault() {
        device.env->indicators->syncLoaderSuccess();
        vault = device.createVault("Perso", QStringLiteral("pw-1"));
        // Sends what the creation queued, so that later synchronisations carry only what a test
        // adds.
        runTask(vault->synchro().launchDeviceSynchro());
        // The flag tells a personal vault from a pro one; the pro test below passes true.
        device.env->roots->setCurrentVault(vault->publicDescription().index, false);
    }
};

}  // namespace

TEST(SessionStories, LogoutLocksTheCurrentVaultButNotDuringASynchronisation) {
    OpenVault o;
    bool before = false;
    // Only the indicator is set and no synchronisation really runs, so the refusal depends on the
    // indicator alone. The refused logout does not call back either.
    o.device.env->indicators->syncLoaderStart();
    runTask(storyLogout(o.device.env, {[&] { before = true; }}));
    QCoreApplication::processEvents();
    EXPECT_FALSE(before);
    EXPECT_TRUE(o.vault->isUnlocked());

    o.device.env->indicators->syncLoaderSuccess();
    runTask(storyLogout(o.device.env, {[&] { before = true; }}));
    // The lock is finished on later turns of the event loop, after the story itself has returned.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(before);
    EXPECT_FALSE(o.vault->isUnlocked());
}

TEST(SessionStories, ForcedSynchronisationReportsAndHandsTheFailureBack) {
    // Declared before the device so that it outlives it; shareWith then lets the test read what
    // the device reports.
    ScopedRecordingReporter reporter;
    OpenVault o;
    reporter.shareWith(o.device.reporter);
    StoryFailure received;
    int errors = 0;
    runTask(storyForceSync(o.device.env, {[&](StoryFailure f) {
                               ++errors;
                               received = f;
                           }}));
    // Success is shown by the indicator only; the callback is kept for failures.
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(o.device.env->indicators->synchronizationState().value(), SyncState::success);

    // The status and the error code in the body together stand for a revoked device, and the API
    // client turns them into the exception class checked below.
    o.network.transport.forceStatus(QStringLiteral("get-perso-vault-events"), 403,
                                    QStringLiteral("{\"error\":\"device_revoked\"}"));
    runTask(storyForceSync(o.device.env, {[&](StoryFailure f) {
                               ++errors;
                               received = f;
                           }}));
    // The counter was 0 after the first run, so the failure was handed back exactly once, besides
    // being reported and shown by the indicator.
    EXPECT_EQ(errors, 1);
    ASSERT_TRUE(received);
    EXPECT_STREQ(received->className(), "PersoDeviceRevokedException");
    EXPECT_EQ(o.device.env->indicators->synchronizationState().value(), SyncState::failure);
    ASSERT_FALSE(reporter->reports.empty());
    EXPECT_EQ(reporter->reports.back().storyName, "storyForceSync");
    o.device.env->indicators->syncLoaderSuccess();
}

TEST(SessionStories, RevokingAPersonalDeviceAsksFirstAndNamesTheDeviceOnFailure) {
    OpenVault o;
    // Built by hand: the story needs no loaded device list, and the name given here is the one
    // handed back on failure.
    auto second = std::make_shared<const PersoDeviceState>(2, QStringLiteral("Laptop"), QStringLiteral("6.0.0"),
                                                           DateTime::local(2026, 1, 1));
    bool asked = false, succeeded = false;
    QString failedName;
    auto callbacks = [&](bool answer) {
        // The answer is captured by value because the callbacks outlive this call, while the flags
        // are the test's own locals. A coroutine lambda reads its captures from the closure, so
        // the callbacks object must live until the task ends.
        return RevokePersoDeviceCallbacks{[&asked, answer]() -> QCoro::Task<bool> {
                                              asked = true;
                                              co_return answer;
                                          },
                                          [&] { succeeded = true; }, [&](QString name) { failedName = name; }};
    };
    // A refusal ends the story without either outcome: no success, and no name as there would be
    // for a failure.
    runTask(storyRevokePersoDevice(o.device.env, second, callbacks(false)));
    EXPECT_TRUE(asked);
    EXPECT_FALSE(succeeded);
    EXPECT_TRUE(failedName.isEmpty());

    // The fault is met by one request only, so the same revocation goes through further down.
    o.network.transport.dropConnection(QStringLiteral("revoke-device"));
    runTask(storyRevokePersoDevice(o.device.env, second, callbacks(true)));
    EXPECT_EQ(failedName, "Laptop");
    // A failed revocation must not leave the loading indicator on.
    EXPECT_FALSE(o.device.env->indicators->loadingStateNotifier().value().loading);

    runTask(storyRevokePersoDevice(o.device.env, second, callbacks(true)));
    EXPECT_TRUE(succeeded);
}

TEST(SessionStories, TheSecureClipboardPreferenceIsKeptPerVault) {
    OpenVault o;
    auto other = o.device.createVault("Other", QStringLiteral("pw-2"));
    SecureClipboardPreferenceStories prefs(o.device.env);
    // The published state does not follow the current vault by itself: this call loads the
    // preference and is repeated after each switch.
    runTask(prefs.useVaultClipboardPreference());
    EXPECT_TRUE(prefs.shouldUseSecureClipboardState().value());  // never set: on
    runTask(prefs.changePref(false));
    EXPECT_FALSE(prefs.shouldUseSecureClipboardState().value());

    o.device.env->roots->setCurrentVault(other->publicDescription().index, false);
    runTask(prefs.useVaultClipboardPreference());
    // The other vault still has the default, so the change above did not spread to it.
    EXPECT_TRUE(prefs.shouldUseSecureClipboardState().value());
    o.device.env->roots->setCurrentVault(o.vault->publicDescription().index, false);
    runTask(prefs.useVaultClipboardPreference());
    // The state was true a moment ago, so false can only have been read back from what was stored
    // for the first vault.
    EXPECT_FALSE(prefs.shouldUseSecureClipboardState().value());
}

TEST(SessionStories, CapturesAllowedForAWhileThenProtectedAgain) {
    auto clock = std::make_shared<FakeClock>();
    // The timers run on the same fake clock, so advancing them moves time without any waiting.
    auto timers = std::make_shared<FakeTimerFactory>(clock);
    QStringList calls;
    BareDevice device;
    ScreenCaptureStories stories(device.env,
                                 {[&]() -> QCoro::Task<void> {
                                      calls << "protect";
                                      co_return;
                                  },
                                  [&]() -> QCoro::Task<void> {
                                      calls << "unprotect";
                                      co_return;
                                  }},
                                 timers);
    int prevented = 0, allowed = 0;
    auto onAllowed = [&] { ++allowed; };
    auto onPrevented = [&] { ++prevented; };

    // A cancelled choice changes nothing.
    runTask(stories.setPreventScreenCapture(false, std::nullopt, onAllowed, onPrevented));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(stories.preventScreenCaptureState().value());

    // Allowed for 5 minutes, protected again when they are over.
    runTask(stories.setPreventScreenCapture(false, 300s, onAllowed, onPrevented));
    EXPECT_FALSE(stories.preventScreenCaptureState().value());
    runTask(stories.maybeActivateScreenProtection());  // an unlock meanwhile keeps captures allowed
    // One second short of the 300, so only "unprotect" has been called. This also shows that the
    // call above did not protect early.
    timers->advance(299s);
    EXPECT_EQ(calls, QStringList{"unprotect"});
    timers->advance(1s);
    // The timer starts the protection as a coroutine, so pending events are processed before its
    // effects are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, (QStringList{"unprotect", "protect"}));
    EXPECT_TRUE(stories.preventScreenCaptureState().value());
    // The callback also runs when the time is over, not only when the user asks for protection.
    EXPECT_EQ(prevented, 1);

    // Prevented again after one minute: nothing happens at minute five.
    calls.clear();
    runTask(stories.setPreventScreenCapture(false, 300s, onAllowed, onPrevented));
    timers->advance(60s);
    // When captures are being prevented, the missing duration is no cancellation.
    runTask(stories.setPreventScreenCapture(true, std::nullopt, onAllowed, onPrevented));
    // The clock now stands 360 seconds after captures were allowed, past the 300 of the first
    // timer. Had it not been cancelled, a second "protect" would be in the list.
    timers->advance(300s);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, (QStringList{"unprotect", "protect"}));
    EXPECT_EQ(allowed, 2);
    // One came from the timer in the first round and one from the explicit request in the second.
    EXPECT_EQ(prevented, 2);
    // Here captures are not allowed, so the call does protect and adds a third entry; during the
    // allowed time it added none.
    runTask(stories.maybeActivateScreenProtection());
    EXPECT_EQ(calls.size(), 3);
}

namespace {

// Runs the device synchronisation and raises the flag when it is over, whatever its outcome.
QCoro::Task<void> synchroniseThenFlag(std::shared_ptr<PersoVaultOrchestrator> vault, bool* done) {
    // The exception is swallowed so that a failed synchronisation still raises the flag and the
    // waiting loop ends.
    try {
        auto sync = vault->synchro().launchDeviceSynchro();
        co_await std::move(sync);
    } catch (...) {
    }
    *done = true;
}

// A failure is not caught here: the flag stays down and the exception remains in the task. The
// vault and the password are taken by value so that they last as long as the coroutine; the flag
// belongs to the caller and must outlast it.
QCoro::Task<void> unlockThenFlag(std::shared_ptr<PersoVaultOrchestrator> vault, QString password, bool* done) {
    auto unlock = vault->password().authWithPassword(std::move(password));
    co_await std::move(unlock);
    *done = true;
}

}  // namespace

TEST(SessionStories, ALockDuringASynchronisationHidesTheVaultAtOnceAndWipesItWhenTheSynchronisationEnds) {
    OpenVault o;
    // An account the server has not received yet: the synchronisation held open is sending it.
    o.vault->mutableRawContent().eventQueue.push_back(accountCreation(QStringLiteral("1_9"), QStringLiteral("s3cret")));
    // The direct change told nobody, so the published state is rebuilt by hand to include the
    // account.
    o.vault->publisher()._rebuildFullState();
    o.network.transport.delay(RequestTarget::under(QUrl(SimulatedNetwork::kPersoServerOrigin)), 20s, 100);
    bool synced = false;
    // The task starts at once and runs up to its first wait; keeping it in a local lets the test
    // go on while the request is held.
    auto sync = synchroniseThenFlag(o.vault, &synced);
    QCoreApplication::processEvents();
    // Without a request on its way, the lock would have nothing to wait for and the test would
    // prove nothing.
    ASSERT_GT(o.network.transport.pendingCount(), 0);

    runTask(o.device.env->vaultListOrchestrator->lockAll());

    // Gone from the screens at once; the content stays only for the synchronisation to finish.
    EXPECT_FALSE(o.vault->unlockedState());
    EXPECT_FALSE(o.vault->isUnlocked());
    EXPECT_FALSE(o.device.env->roots->currentVault.value());
    // The lock has returned while the synchronisation is still running, so it hides the vault
    // without waiting for it.
    EXPECT_FALSE(synced);
    // An unlock asked meanwhile waits for the wipe instead of loading over it.
    bool unlocked = false;
    // Started while the old content is still in memory. Loading now would let the late wipe
    // destroy the newly opened content.
    auto unlock = unlockThenFlag(o.vault, QStringLiteral("pw-1"), &unlocked);

    // Each request of the synchronisation waits for its delay, then its answer on a later turn.
    ASSERT_TRUE(spinUntil([&] {
        // A request gets its own 20 second delay when it is sent, so a single advance would
        // release only the first; time moves on at each pass until the flag is up.
        o.network.timers->advance(20s);
        return synced;
    }));
    // Lifts the delay for any request the waiting unlock may still make, as time is no longer
    // being advanced.
    o.network.transport.clearFaults();
    ASSERT_TRUE(spinUntil([&] { return unlocked; }));
    // Both tasks are run out before the flags they point to go out of scope, and an exception left
    // in the unlock comes out here.
    runTask(std::move(unlock));
    runTask(std::move(sync));

    // The synchronisation saved what it sent: once unlocked again, the account is there once,
    // accepted by the server, and nothing is left to send.
    ASSERT_TRUE(o.vault->isUnlocked());
    const auto& content = *o.vault->rawContent();
    EXPECT_TRUE(content.eventQueue.empty());
    int copies = 0;
    // The event is looked for in the accepted list: 0 would mean that the lock lost it, and 2 that
    // it was sent again after the unlock.
    for (const auto& [i, event] : content.eventList)
        if (brief(event).contains(QStringLiteral("1_9"))) ++copies;
    EXPECT_EQ(copies, 1);
    ASSERT_TRUE(o.vault->unlockedState());
    EXPECT_EQ(o.vault->unlockedState()->internetAccounts.size(), 1u);
}

TEST(SessionStories, ARevokedProDeviceLosesTheVaultWhenItNextReadsTheVaultData) {
    ScopedRecordingReporter reporter;
    ProNetwork net;
    ProDevice office(net, QStringLiteral("device-office"));
    ProDevice laptop(net, QStringLiteral("device-laptop"));
    // Only the laptop's reports are recorded, so those checked below cannot come from the office
    // device.
    reporter.shareWith(laptop.device.reporter);
    auto officeVault = office.setUpNewUser(kAlice);
    office.unlockOnline(officeVault);
    // The same user's second device: it is enrolled for the existing vault instead of setting up a
    // new one.
    auto laptopVault = laptop.enrol(kAlice);
    laptop.unlockOnline(laptopVault);
    const auto officeIndex = officeVault->publicDescription().index;
    const auto laptopIndex = laptopVault->publicDescription().index;
    office.device.env->roots->setCurrentVault(officeIndex, true);
    laptop.device.env->roots->setCurrentVault(laptopIndex, true);
    // The copy must exist now, or its absence at the end would not prove a removal.
    ASSERT_TRUE(laptop.hasOfflineCache(laptopIndex));

    QStringList outcome;
    // In order: the confirmation, the notice that this very device is concerned, the success and
    // the failure. The shared list records which ran and in what sequence.
    const RevokeProDeviceCallbacks callbacks{[]() -> QCoro::Task<bool> { co_return true; },
                                             [&] { outcome << "this device"; }, [&] { outcome << "ok"; },
                                             [&](QString name) { outcome << "error " + name; }};
    ProAuthorizedDevice laptopEntry;
    laptopEntry.deviceName = QStringLiteral("Laptop");
    // The story recognises the device by this id, which is the one the laptop was enrolled with;
    // the name serves for messages.
    laptopEntry.deviceId = QStringLiteral("device-laptop");
    runTask(storyRevokeProDevice(office.device.env, laptopEntry, callbacks));
    EXPECT_EQ(outcome, QStringList{"ok"});
    // Another device: only the list is reloaded, without it.
    const auto devices = office.device.env->deviceStates->proDevicesResult();
    const auto* listed = std::get_if<ProDevicesList>(&devices);
    ASSERT_TRUE(listed && listed->devices);
    for (const auto& device : *listed->devices) EXPECT_NE(device.deviceId, "device-laptop");
    // The office device keeps its own vault, since the entry revoked was not its own.
    EXPECT_EQ(office.device.env->vaultListOrchestrator->value().size(), 1u);

    // The laptop's next synchronisation is refused; its vault stays until it next reads the
    // vault data, which removes it from the list and the disk.
    StoryFailure received;
    runTask(storyForceSync(laptop.device.env, {[&](StoryFailure f) { received = f; }}));
    ASSERT_TRUE(received);
    EXPECT_STREQ(received->className(), "ProDeviceRevokedException");
    EXPECT_EQ(laptop.device.env->indicators->synchronizationState().value(), SyncState::failure);
    // A refused synchronisation alone removes nothing, even though the server has said that the
    // device is revoked.
    EXPECT_EQ(laptop.device.env->vaultListOrchestrator->value().size(), 1u);
    ASSERT_FALSE(reporter->reports.empty());
    EXPECT_EQ(reporter->reports.back().storyName, "storyForceSync");
    runTask(laptopVault->lock());
    // unlockOnline would do the same, but runs the task itself; failureClass needs the task to
    // name the exception.
    laptopVault->password().setMasterPassword(kMasterPassword);
    EXPECT_EQ(failureClass(laptopVault->synchro().initVaultData(true)), "ProDeviceRevokedException");
    EXPECT_TRUE(laptop.device.env->vaultListOrchestrator->value().empty());
    // The removed vault must also stop being the current one, or the screens would point to a
    // vault that is no longer in the list.
    EXPECT_FALSE(laptop.device.env->roots->currentVault.value());
    EXPECT_FALSE(laptop.hasOfflineCache(laptopIndex));

    // Revoking this very device: the screen leaves, then the vault goes from this device.
    outcome.clear();
    ProAuthorizedDevice officeEntry;
    officeEntry.deviceName = QStringLiteral("Office");
    officeEntry.deviceId = QStringLiteral("device-office");
    runTask(storyRevokeProDevice(office.device.env, officeEntry, callbacks));
    // The order matters: the screen is told to leave before the vault it shows is removed, and
    // success is called last.
    EXPECT_EQ(outcome, (QStringList{"this device", "ok"}));
    EXPECT_TRUE(office.device.env->vaultListOrchestrator->value().empty());
    EXPECT_FALSE(office.hasOfflineCache(officeIndex));
    EXPECT_FALSE(office.device.env->indicators->loadingStateNotifier().value().loading);
    office.device.env->indicators->syncLoaderSuccess();
}
