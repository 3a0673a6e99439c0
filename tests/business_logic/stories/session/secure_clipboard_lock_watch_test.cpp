// The secure clipboard is cleared when a vault of the device locks, personal or pro, and not on
// the other changes of the vaults' states; a failed clearing is reported and stops nothing.
#include "../engine_test_support.h"
#include "../pro_vault/pro_vault_test_support.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/session/secure_clipboard_lock_watch.h"
#include "support/recording_error_reporter.h"

namespace kelvaro::testing {
namespace {

struct Clears {
    int count = 0;
    bool fail = false;
    SecureClipboardLockWatch::Clear clear() {
        return [this]() -> QCoro::Task<void> {
            ++count;
            if (fail) throw std::runtime_error("no clipboard");
            co_return;
        };
    }
};

TEST(SecureClipboardLockWatch, ClearsWhenAPersonalOrAProVaultLocks) {
    ProNetwork net;
    ProDevice pc(net, QStringLiteral("pc"));
    auto pro = pc.setUpNewUser(kAlice);
    ASSERT_TRUE(pc.unlockOnline(pro).empty());
    auto perso = pc.device.createVault(QStringLiteral("Perso"));
    ASSERT_TRUE(perso->isUnlocked() && pro->isUnlocked());

    Clears clears;
    SecureClipboardLockWatch watch(pc.device.env, clears.clear());
    // An edit publishes a new state: no clearing.
    perso->events().addEvent(accountCreation(QStringLiteral("a1"), QStringLiteral("pw")));
    QCoreApplication::processEvents();
    EXPECT_EQ(clears.count, 0);

    perso->lock(nullptr);
    EXPECT_TRUE(spinUntil([&] { return clears.count == 1; }));
    runTask(pro->lock(nullptr));
    EXPECT_TRUE(spinUntil([&] { return clears.count == 2; }));
    // Nothing left open: nothing more to clear.
    pc.device.env->roots->vaultStateDidUpdate();
    QCoreApplication::processEvents();
    EXPECT_EQ(clears.count, 2);
}

TEST(SecureClipboardLockWatch, AClipboardThatCannotBeClearedIsReported) {
    ScopedRecordingReporter reporter;
    SimulatedNetwork network;
    SimulatedDevice device{network};
    reporter.shareWith(device.reporter);
    auto perso = device.createVault(QStringLiteral("Perso"));
    Clears clears;
    clears.fail = true;
    SecureClipboardLockWatch watch(device.env, clears.clear());
    perso->lock(nullptr);
    ASSERT_TRUE(spinUntil([&] { return clears.count == 1; }));
    EXPECT_TRUE(spinUntil([&] {
        for (const auto& report : reporter->reports)
            if (report.storyName == QStringLiteral("SecureClipboardLockWatch.clear")) return true;
        return false;
    }));
    EXPECT_FALSE(perso->isUnlocked());
}

}  // namespace
}  // namespace kelvaro::testing
