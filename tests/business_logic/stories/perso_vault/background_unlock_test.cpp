// The unlock parses and folds the vault on a worker: a lock at any point of it wins.

#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "support/simulated_device.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// Asks all three signs of a closed vault, because an unlock that is overtaken halfway could leave
// one of them set.
bool lockedAndClosed(const PersoVaultOrchestrator& vault) {
    return std::holds_alternative<std::shared_ptr<const PersoVaultStateLocked>>(vault.value()) && !vault.rawContent() &&
           !vault.isUnlocked();
}

}  // namespace

TEST(BackgroundUnlock, ALockAtAnyTurnOfTheUnlockLeavesTheVaultLocked) {
    SimulatedNetwork network;
    SimulatedDevice device{network};
    auto vault = device.createVault("Perso", QStringLiteral("pw"));
    // Gives the worker fifty accounts to parse and fold, and the final check a number to compare.
    for (int i = 0; i < 50; ++i)
        vault->mutableRawContent().eventQueue.push_back(
            accountCreation(QStringLiteral("1_%1").arg(i), QStringLiteral("password-%1").arg(i)));
    runTask(vault->file().persist());
    vault->lock();
    // Opens once undisturbed, so that later failures can only come from the lock.
    runTask(vault->password().authWithPassword("pw"));
    ASSERT_EQ(vault->unlockedState()->internetAccounts.size(), 50u);
    vault->lock();

    // The lock comes after 0, 1, 2... turns of the event loop, until the unlock ends first.
    bool finishedFirst = false;
    for (int turns = 0; !finishedFirst && turns < 100; ++turns) {
        auto unlock = vault->password().authWithPassword("pw");
        // Each turn blocks until an event arrives, so the loop must stop once the unlock is ready:
        // there might be no further event to wait for.
        for (int turn = 0; turn < turns && !unlock.isReady(); ++turn)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Read before the lock, because afterwards a finished unlock and an overtaken one could no
        // longer be told apart.
        finishedFirst = unlock.isReady();
        vault->lock();
        const std::string failure = failureClass(std::move(unlock));
        EXPECT_TRUE(failure.empty() || failure == "VaultLockedException") << turns << ": " << failure;
        // An unlock that had not finished must report the lock, not succeed silently.
        EXPECT_TRUE(finishedFirst || failure == "VaultLockedException") << turns;
        EXPECT_TRUE(lockedAndClosed(*vault)) << turns;
    }
    // Proves that the loop ended because an unlock won, and not at the limit of 100 turns.
    EXPECT_TRUE(finishedFirst);
    // And it still opens whole.
    runTask(vault->password().authWithPassword("pw"));
    ASSERT_TRUE(vault->unlockedState());
    EXPECT_EQ(vault->unlockedState()->internetAccounts.size(), 50u);
}
