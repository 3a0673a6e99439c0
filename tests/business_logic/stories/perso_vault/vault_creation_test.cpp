// A new, empty personal vault: what it holds, what it writes, and how it comes to the server
// when the server could not be reached at creation.
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/pairing_test_support.h"
#include "business_logic/stories/setup/perso_vault_setup_stories.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;

TEST(VaultCreation, ANewVaultHoldsItsBackupKeyAndThisDeviceAndOpensWithoutPassword) {
    SimulatedNetwork network;
    SimulatedDevice device(network, "laptop");
    auto vault = newVault(device);

    const auto& content = *vault->rawContent();
    EXPECT_TRUE(content.eventList.empty());
    ASSERT_EQ(content.eventQueue.size(), 2u);
    const auto* key = std::get_if<PasswordBackupKeyGenerationEvent>(&content.eventQueue[0].variant());
    const auto* addition = std::get_if<DeviceAdditionEvent>(&content.eventQueue[1].variant());
    ASSERT_TRUE(key && addition);
    EXPECT_EQ(addition->deviceIndex, 1);
    EXPECT_EQ(addition->name, "laptop");
    EXPECT_EQ(addition->appVersion, "6.0.0");
    EXPECT_EQ(content.metadata.currentDeviceIndex, 1);
    EXPECT_EQ(content.metadata.syncAuthCode.size(), 22);
    EXPECT_EQ(network.personalServer->vaultIds(), QStringList{*content.metadata.syncID});
    EXPECT_FALSE(vault->password().hasPassword());

    // Saved and listed: after a restart the vault opens with the built-in value.
    const std::int64_t index = vault->publicDescription().index;
    device.restart();
    auto reopened = device.vault(index);
    runTask(reopened->password().authWithoutPassword());
    EXPECT_EQ(reopened->rawContent()->metadata, content.metadata);
    EXPECT_EQ(reopened->password().encryptedMasterPasswordBackup(), vault->password().encryptedMasterPasswordBackup());
    EXPECT_EQ(reopened->events()._nextElementID(), "1_0");
}

TEST(VaultCreation, AVaultCreatedOfflineRegistersAtItsFirstSynchronisation) {
    SimulatedNetwork network;
    SimulatedDevice device(network);
    network.transport.dropConnection("create-perso-vault");
    auto vault = newVault(device);
    EXPECT_FALSE(vault->synchro().syncId().has_value());
    ASSERT_EQ(device.reporter->reports.size(), 1u);
    EXPECT_EQ(device.reporter->reports[0].storyName, "PersoVaultCreateMethod.createVirginVault");

    network.transport.clearExchanges();
    runTask(vault->synchro().launchDeviceSynchro());
    const auto exchanges = network.transport.exchanges();
    ASSERT_GE(exchanges.size(), 2u);
    EXPECT_TRUE(exchanges[0].request.endpoint.endsWith("create-perso-vault"));
    EXPECT_TRUE(exchanges[1].request.endpoint.endsWith("get-perso-vault-events"));
    EXPECT_TRUE(vault->rawContent()->eventQueue.empty());
}

TEST(VaultCreation, AnIndexStillInUseIsRefusedAndItsFilesAreLeftAlone) {
    SimulatedNetwork network;
    SimulatedDevice device(network);
    auto existing = newVault(device);
    const std::int64_t listed = existing->publicDescription().index;
    // Files of a vault that is not in the list any more.
    const std::int64_t leftover = listed + 1;
    const QString leftoverFile = device.env->files->getFile(vaultFileStem(leftover) + ".DATA.txt");
    {
        QFile file(leftoverFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("someone else's vault");
    }

    for (const std::int64_t index : {listed, leftover}) {
        SCOPED_TRACE(index);
        EXPECT_THROW(runTask(PersoVaultCreateMethod::createViriginVault(device.env,
                                                                        PersoVaultPublicDescription{index, "Other"})),
                     VaultIndexInUseError);
    }
    QFile file(leftoverFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "someone else's vault");
    EXPECT_EQ(device.env->vaultListOrchestrator->rawVaultList().persoVaultList.size(), 1u);
}

// The creation writes the vault; listing it is the story's step, so a creation that fails part
// way, or runs alone, lists nothing.
TEST(VaultCreation, TheCreationWritesTheVaultAndTheStoryListsIt) {
    SimulatedNetwork network;
    SimulatedDevice device(network);
    const std::int64_t alone = runTask(device.env->vaultListOrchestrator->getNextVaultIndex());
    auto vault =
        runTask(PersoVaultCreateMethod::createViriginVault(device.env, PersoVaultPublicDescription{alone, "Alone"}));
    EXPECT_TRUE(device.env->files->hasFileStartingWith(vaultFileStem(alone) + "."));
    EXPECT_TRUE(device.env->vaultListOrchestrator->rawVaultList().persoVaultList.empty());
    EXPECT_EQ(device.env->vaultListOrchestrator->personalVault(alone), nullptr);

    QString created;
    CreatePersoVaultCallbacks cb;
    cb.created = [&](QString name) { created = name; };
    runTask(storyCreatePersoVault(device.env, QStringLiteral("Home"), cb));
    EXPECT_EQ(created, "Home");
    const auto& listed = device.env->vaultListOrchestrator->rawVaultList().persoVaultList;
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, "Home");
    EXPECT_NE(listed[0].index, alone);  // the written but unlisted vault keeps its index
    EXPECT_NE(device.env->vaultListOrchestrator->personalVault(listed[0].index), nullptr);
}
