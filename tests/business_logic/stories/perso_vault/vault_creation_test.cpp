// A new, empty personal vault: what it holds, what it writes, and how it comes to the server
// when the server could not be reached at creation.
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "business_logic/platform_and_web_services/settings/simple_storage.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/pairing_test_support.h"
#include "business_logic/stories/setup/perso_vault_setup_stories.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace kelvaro;
using namespace kelvaro::testing;

// Runs the three ways of making a vault (new, restored from the server, paired with another
// device) against a simulated network, and checks the vault's content, the requests sent and what
// lies on the device. Tasks are run to their end with runTask before their effects are read. The
// vault index ties the steps together: getNextVaultIndex proposes it, the creation method receives
// it in the public description, and file names, setting keys and biometric copies are all derived
// from it. Creation first clears what is left at that index, then writes the file, and the story
// adds the list entry.
TEST(VaultCreation, ANewVaultHoldsItsBackupKeyAndThisDeviceAndOpensWithoutPassword) {
    SimulatedNetwork network;
    SimulatedDevice device(network, "laptop");
    auto vault = newVault(device);

    const auto& content = *vault->rawContent();
    EXPECT_TRUE(content.eventList.empty());
    // Registration on the server does not send these events: the vault id is already known there,
    // yet both wait in the queue and the list is empty until a synchronisation.
    ASSERT_EQ(content.eventQueue.size(), 2u);
    const auto* key = std::get_if<PasswordBackupKeyGenerationEvent>(&content.eventQueue[0].variant());
    const auto* addition = std::get_if<DeviceAdditionEvent>(&content.eventQueue[1].variant());
    // get_if gives null when the event is of another kind, so this also fixes the order: the
    // backup key first, then the device.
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
    // From here the vault is found by its index alone, so the comparisons below are between the
    // content from before the restart and what was read back.
    device.restart();
    auto reopened = device.vault(index);
    runTask(reopened->password().authWithoutPassword());
    EXPECT_EQ(reopened->rawContent()->metadata, content.metadata);
    EXPECT_EQ(reopened->password().encryptedMasterPasswordBackup(), vault->password().encryptedMasterPasswordBackup());
    // The first number is the device index and the second a counter from 0, so the two events
    // queued at creation have used up no element id.
    EXPECT_EQ(reopened->events()._nextElementID(), "1_0");
}

// A lost connection does not make the creation fail: the vault exists without a sync id, the error
// goes to the reporter, and the next synchronisation registers the vault before it asks for
// events.
TEST(VaultCreation, AVaultCreatedOfflineRegistersAtItsFirstSynchronisation) {
    SimulatedNetwork network;
    SimulatedDevice device(network);
    // Set before newVault, because the request to be dropped is sent during the creation.
    network.transport.dropConnection("create-perso-vault");
    auto vault = newVault(device);
    EXPECT_FALSE(vault->synchro().syncId().has_value());
    ASSERT_EQ(device.reporter->reports.size(), 1u);
    EXPECT_EQ(device.reporter->reports[0].storyName, "PersoVaultCreateMethod.createVirginVault");

    // Forgets the dropped creation request, so that exchanges 0 and 1 below belong to the
    // synchronisation.
    network.transport.clearExchanges();
    runTask(vault->synchro().launchDeviceSynchro());
    const auto exchanges = network.transport.exchanges();
    ASSERT_GE(exchanges.size(), 2u);
    EXPECT_TRUE(exchanges[0].request.endpoint.endsWith("create-perso-vault"));
    EXPECT_TRUE(exchanges[1].request.endpoint.endsWith("get-perso-vault-events"));
    // The events queued while offline leave in the same pass that registers the vault; no second
    // synchronisation is needed.
    EXPECT_TRUE(vault->rawContent()->eventQueue.empty());
}

// An index counts as in use for either of two reasons: an entry in the vault list, or a file on
// the disk that no entry names. Both are tried, and the refusal has to come before any write, or
// the leftover file would be lost.
TEST(VaultCreation, AnIndexStillInUseIsRefusedAndItsFilesAreLeftAlone) {
    SimulatedNetwork network;
    SimulatedDevice device(network);
    auto existing = newVault(device);
    const std::int64_t listed = existing->publicDescription().index;
    // Files of a vault that is not in the list any more.
    const std::int64_t leftover = listed + 1;
    const QString leftoverFile = device.env->files->getFile(vaultFileStem(leftover) + ".DATA.txt");
    {
        // The inner block closes the file, which flushes the text to the disk before the creation
        // looks for it.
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
    // Only the existing vault is listed: neither refused attempt added an entry.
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
    // The file is there, but the orchestrator finds vaults through its list, so the lookup by
    // index gives null even while the test holds the vault.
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

// A vault removed part-way, or cut by a crash, can leave its settings and its biometric copy at an
// index that holds no file and no entry any more: the next vault made there, whichever way, must
// not open with that delay or offer that biometric copy.
TEST(VaultCreation, AVaultMadeAtAFreeIndexKeepsNoSettingOrBiometryAnEarlierOneLeftThere) {
    SimulatedNetwork network;
    SimulatedDevice source(network, "laptop");
    auto onSource = newVault(source);
    // The restored and paired ways below read this vault from the server, so its queued events
    // have to be there first.
    runTask(onSource->synchro().launchDeviceSynchro());
    const PersoVaultMetadata metadata = onSource->rawContent()->metadata;

    using Make = std::function<QCoro::Task<std::shared_ptr<PersoVaultOrchestrator>>(SimulatedDevice&,
                                                                                    PersoVaultPublicDescription)>;
    // One signature for the three ways lets the loop make the same checks on each. The lambdas
    // that capture by reference use onSource and metadata, which outlive the loop.
    const struct {
        const char* name;
        Make make;
    } ways[] = {
        {"new",
         [](SimulatedDevice& d, PersoVaultPublicDescription description) {
             return PersoVaultCreateMethod::createViriginVault(d.env, description);
         }},
        {"restored",
         [&](SimulatedDevice& d, PersoVaultPublicDescription description) {
             return PersoVaultCreateMethod::restorePersoVault(
                 d.env, description, metadata.syncKey, metadata.syncAuthCode,
                 DataBackupToRestore{*metadata.syncID, QString()}, QStringLiteral("correct horse"));
         }},
        {"paired",
         [&](SimulatedDevice& d, PersoVaultPublicDescription description) {
             // A fresh code is made inside the lambda because a transfer can be fetched only once.
             const QString code = runTask(onSource->pairing().generateDevicePairingCode()).physicalTransferCodes;
             return PersoVaultCreateMethod::createPersoVaultFromPairingData(
                 d.env, description, readPairingCode(d, code, std::nullopt).first, std::nullopt);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // A new device for each way starts with no files, settings or list entries from the pass
        // before, while the shared network still holds the source vault.
        SimulatedDevice device(network, "phone");
        const std::int64_t index = runTask(device.env->vaultListOrchestrator->getNextVaultIndex());
        const QString delayKey = SimpleStorage::buildKeyForVault(index, LockDelayPersistor::kName);
        const QString sessionKey = SimpleStorage::buildKeyForVault(index, LockWithSessionPersistor::kName);
        const QString biometryKey = SimpleStorage::buildKeyForVault(index, QStringLiteral("USES_BIOMETRY"));
        auto settings = device.env->settings;
        runTask(settings->set(delayKey, boost::json::value(60)));
        runTask(settings->set(sessionKey, boost::json::value(true)));
        runTask(settings->set(biometryKey, boost::json::value(true)));
        // The biometric copy is kept apart from the settings, under the same index, so removing
        // the setting alone would leave it behind.
        device.biometry->copies[index] = QStringLiteral("the earlier vault's password");

        auto vault = runTask(way.make(device, PersoVaultPublicDescription{index, "Perso"}));
        // The values were planted at this index; a vault made at another one would make the checks
        // below meaningless.
        ASSERT_EQ(vault->publicDescription().index, index);
        // No value at all is expected, not a zero or false written over the old one.
        EXPECT_EQ(runTask(settings->get(delayKey)), std::nullopt);
        EXPECT_EQ(runTask(settings->get(sessionKey)), std::nullopt);
        EXPECT_EQ(runTask(settings->get(biometryKey)), std::nullopt);
        EXPECT_EQ(device.biometry->copies.count(index), 0u);
    }
}

// Clearing comes first in the creation, so its failure must leave neither a vault file nor a
// registration on the server.
TEST(VaultCreation, AClearingThatFailsStopsTheCreationBeforeAnythingIsWritten) {
    SimulatedNetwork network;
    SimulatedDevice device(network);
    const std::int64_t index = runTask(device.env->vaultListOrchestrator->getNextVaultIndex());
    auto settings = device.env->settings;
    // This write gives the creation something to clear, and also makes the settings file exist,
    // without which the removal below would return false.
    runTask(settings->set(SimpleStorage::buildKeyForVault(index, LockDelayPersistor::kName), boost::json::value(60)));
    // A directory where the settings file goes: the store's next write fails.
    const QString settingsPath = device.env->files->getFile(SimpleStorage::kFileName);
    ASSERT_TRUE(QFile::remove(settingsPath));
    ASSERT_TRUE(QDir().mkpath(settingsPath));

    // failureClass gives an empty string when the task succeeds, so this accepts an error of any
    // class.
    EXPECT_NE(failureClass(
                  PersoVaultCreateMethod::createViriginVault(device.env, PersoVaultPublicDescription{index, "Perso"})),
              "");
    EXPECT_FALSE(device.env->files->hasFileStartingWith(vaultFileStem(index) + "."));
    EXPECT_TRUE(network.personalServer->vaultIds().isEmpty()) << "nothing registered for a vault never made";
}
