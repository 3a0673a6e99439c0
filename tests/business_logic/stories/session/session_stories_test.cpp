// Logout, forced synchronisation, device revocation, the secure-clipboard preference and the
// screen-capture protection, on simulated devices and fake timers.
#include "business_logic/business_state/element_states/perso_device_state.h"
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/session/session_stories.h"
#include "support/simulated_device.h"

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;
using namespace std::chrono_literals;

namespace {

struct OpenVault {
    SimulatedNetwork network;
    SimulatedDevice device{network};
    std::shared_ptr<PersoVaultOrchestrator> vault;

    OpenVault() {
        syncLoaderSuccess();
        vault = device.createVault("Perso", QStringLiteral("pw-1"));
        runTask(vault->launchDeviceSynchro());
        device.env->roots->setCurrentVault(vault->publicDescription().index, false);
    }
};

}  // namespace

TEST(SessionStories, LogoutLocksTheCurrentVaultButNotDuringASynchronisation) {
    OpenVault o;
    bool refused = false, before = false;
    syncLoaderStart();
    runTask(storyLogout(o.device.env, {[&] { before = true; }, [&] { refused = true; }}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(refused);
    EXPECT_FALSE(before);
    EXPECT_TRUE(o.vault->isUnlocked());

    syncLoaderSuccess();
    runTask(storyLogout(o.device.env, {[&] { before = true; }, [&] { refused = true; }}));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(before);
    EXPECT_FALSE(o.vault->isUnlocked());
}

TEST(SessionStories, ForcedSynchronisationReportsAndHandsTheFailureBack) {
    ScopedRecordingReporter reporter;
    OpenVault o;
    StoryFailure received;
    int errors = 0;
    runTask(storyForceSync(o.device.env, {}, {[&](StoryFailure f) {
                               ++errors;
                               received = f;
                           }}));
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(synchronizationState().value(), SyncState::success);

    o.network.transport.forceStatus(QStringLiteral("get-perso-vault-events"), 403,
                                    QStringLiteral("{\"error\":\"device_revoked\"}"));
    runTask(storyForceSync(o.device.env, {}, {[&](StoryFailure f) {
                               ++errors;
                               received = f;
                           }}));
    EXPECT_EQ(errors, 1);
    ASSERT_TRUE(received);
    EXPECT_STREQ(received->className(), "PersoDeviceRevokedException");
    EXPECT_EQ(synchronizationState().value(), SyncState::failure);
    ASSERT_FALSE(reporter->reports.empty());
    EXPECT_EQ(reporter->reports.back().storyName, "storyForceSync");
    syncLoaderSuccess();
}

TEST(SessionStories, RevokingAPersonalDeviceAsksFirstAndNamesTheDeviceOnFailure) {
    OpenVault o;
    auto second = std::make_shared<const PersoDeviceState>(2, QStringLiteral("Laptop"), QStringLiteral("6.0.0"),
                                                           DateTime::local(2026, 1, 1));
    bool asked = false, succeeded = false;
    QString failedName;
    auto callbacks = [&](bool answer) {
        return RevokePersoDeviceCallbacks{[&asked, answer]() -> QCoro::Task<bool> {
                                              asked = true;
                                              co_return answer;
                                          },
                                          [&] { succeeded = true; }, [&](QString name) { failedName = name; }};
    };
    runTask(storyRevokePersoDevice(o.device.env, second, callbacks(false)));
    EXPECT_TRUE(asked);
    EXPECT_FALSE(succeeded);
    EXPECT_TRUE(failedName.isEmpty());

    o.network.transport.dropConnection(QStringLiteral("revoke-device"));
    runTask(storyRevokePersoDevice(o.device.env, second, callbacks(true)));
    EXPECT_EQ(failedName, "Laptop");
    EXPECT_FALSE(loadingStateNotifier().value().loading);

    runTask(storyRevokePersoDevice(o.device.env, second, callbacks(true)));
    EXPECT_TRUE(succeeded);
}

TEST(SessionStories, TheSecureClipboardPreferenceIsKeptPerVault) {
    OpenVault o;
    auto other = o.device.createVault("Other", QStringLiteral("pw-2"));
    SecureClipboardPreferenceStories prefs(o.device.env);
    runTask(prefs.useVaultClipboardPreference());
    EXPECT_TRUE(prefs.shouldUseSecureClipboardState().value());  // never set: on
    runTask(prefs.changePref(false));
    EXPECT_FALSE(prefs.shouldUseSecureClipboardState().value());

    o.device.env->roots->setCurrentVault(other->publicDescription().index, false);
    runTask(prefs.useVaultClipboardPreference());
    EXPECT_TRUE(prefs.shouldUseSecureClipboardState().value());
    o.device.env->roots->setCurrentVault(o.vault->publicDescription().index, false);
    runTask(prefs.useVaultClipboardPreference());
    EXPECT_FALSE(prefs.shouldUseSecureClipboardState().value());
}

TEST(SessionStories, CapturesAllowedForAWhileThenProtectedAgain) {
    auto clock = std::make_shared<FakeClock>();
    auto timers = std::make_shared<FakeTimerFactory>(clock);
    QStringList calls;
    ScreenCaptureStories stories({[&]() -> QCoro::Task<void> {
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
    timers->advance(299s);
    EXPECT_EQ(calls, QStringList{"unprotect"});
    timers->advance(1s);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, (QStringList{"unprotect", "protect"}));
    EXPECT_TRUE(stories.preventScreenCaptureState().value());
    EXPECT_EQ(prevented, 1);

    // Prevented again after one minute: nothing happens at minute five.
    calls.clear();
    runTask(stories.setPreventScreenCapture(false, 300s, onAllowed, onPrevented));
    timers->advance(60s);
    runTask(stories.setPreventScreenCapture(true, std::nullopt, onAllowed, onPrevented));
    timers->advance(300s);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, (QStringList{"unprotect", "protect"}));
    EXPECT_EQ(allowed, 2);
    EXPECT_EQ(prevented, 2);
    runTask(stories.maybeActivateScreenProtection());
    EXPECT_EQ(calls.size(), 3);
}
