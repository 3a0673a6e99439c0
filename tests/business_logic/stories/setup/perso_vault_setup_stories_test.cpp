// Creating and renaming personal vaults on a simulated device.
#include "business_logic/stories/setup/perso_vault_setup_stories.h"
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "support/simulated_device.h"

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// Names come back in list order, so a comparison with this helper checks the order of the vaults
// as well as which ones exist. The list is read through device.env at each call, so a call after
// restart() shows what the restarted device loaded.
QStringList names(const SimulatedDevice& device) {
    QStringList out;
    for (const auto& d : device.env->vaultListOrchestrator->rawVaultList().persoVaultList) out << d.name;
    return out;
}

}  // namespace

TEST(PersoVaultSetupStories, CreatingAVaultListsItOpensItAndRefusesATakenName) {
    SimulatedNetwork network;
    SimulatedDevice device{network};
    device.env->indicators->syncLoaderSuccess();
    QStringList created, taken;
    int opened = 0, errors = 0;
    // Both error callbacks feed the same counter, so errors == 0 rules out an expected failure and
    // an unexpected one together.
    CreatePersoVaultCallbacks cb{[&](QString n) { taken << n; }, [&](QString n) { created << n; }, [&] { ++opened; },
                                 [&](StoryFailure) { ++errors; }, [&] { ++errors; }};
    runTask(storyCreatePersoVault(device.env, QStringLiteral("Home"), cb));
    EXPECT_EQ(created, QStringList{"Home"});
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(names(device), QStringList{"Home"});
    const auto current = device.env->roots->currentVault.value();
    ASSERT_TRUE(current.has_value());
    EXPECT_FALSE(current->isPro);
    EXPECT_EQ(current->index, device.env->vaultListOrchestrator->rawVaultList().persoVaultList.front().index);

    // The same callbacks serve the second attempt. "Home" now exists, so the name goes to taken,
    // the list keeps its single entry, and the loader must be off on this early way out too.
    runTask(storyCreatePersoVault(device.env, QStringLiteral("Home"), cb));
    EXPECT_EQ(taken, QStringList{"Home"});
    EXPECT_EQ(names(device), QStringList{"Home"});
    EXPECT_FALSE(device.env->indicators->loadingStateNotifier().value().loading);

    // The vault survives a restart.
    device.restart();
    EXPECT_EQ(names(device), QStringList{"Home"});
}

TEST(PersoVaultSetupStories, RenamingKeepsTheOrderAndRefusesATakenName) {
    SimulatedNetwork network;
    SimulatedDevice device{network};
    device.env->indicators->syncLoaderSuccess();
    // The first vault is the one renamed. "Two" supplies the name that is already taken and a
    // second position, without which the order could not be checked.
    const auto first = device.createVault("One");
    device.createVault("Two");
    int taken = 0, successes = 0, errors = 0;
    // What the screen sees when it hears of the success: the loader still on, the indicator
    // still turning.
    std::optional<bool> loadingAtSuccess;
    // Empty until the success callback runs, so a callback that never came cannot pass for a
    // recorded state.
    std::optional<SyncState> syncAtSuccess;
    const auto indicators = device.env->indicators;
    RenamePersoVaultCallbacks cb{[&] { ++taken; },
                                 [&] {
                                     ++successes;
                                     loadingAtSuccess = indicators->loadingStateNotifier().value().loading;
                                     syncAtSuccess = indicators->synchronizationState().value();
                                 },
                                 [&] { ++errors; }};
    // Renaming "One" to "Two" must change nothing. The counters carry over to the next rename, so
    // successes == 1 further down also shows that this attempt did not report success.
    runTask(storyRenamePersoVault(device.env, QStringLiteral("Two"), first->publicDescription().index, cb));
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(names(device), (QStringList{"One", "Two"}));
    runTask(storyRenamePersoVault(device.env, QStringLiteral("First"), first->publicDescription().index, cb));
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(loadingAtSuccess, true);
    EXPECT_EQ(syncAtSuccess, SyncState::syncing);
    // The new name takes the place of the old one. A rename done by removing and appending would
    // give "Two", "First" instead.
    EXPECT_EQ(names(device), (QStringList{"First", "Two"}));
    EXPECT_FALSE(indicators->loadingStateNotifier().value().loading);
    EXPECT_EQ(indicators->synchronizationState().value(), SyncState::success);
    device.restart();
    EXPECT_EQ(names(device), (QStringList{"First", "Two"}));
}
