// Removing a personal vault from a simulated device: what the vault owns goes, nothing of the
// others does, and the server is told only when the vault is open.
#include "business_logic/stories/setup/vault_removal_stories.h"
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/settings/simple_storage.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "support/simulated_device.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// A device with one open, registered personal vault (index 1) and what vault 10 owns on disk,
// in the settings and in the keychain, whose names start with the same digit.
struct TwoVaults {
    SimulatedNetwork network;
    SimulatedDevice device{network};
    std::shared_ptr<PersoVaultOrchestrator> vault;
    std::int64_t index = 0;

    TwoVaults() {
        device.env->indicators->syncLoaderSuccess();
        vault = device.createVault("Perso", QStringLiteral("pw-1"));
        index = vault->publicDescription().index;
        // Registers the vault with the server before the tests start, so that a removal while it
        // is open has a device to revoke.
        runTask(vault->synchro().launchDeviceSynchro());
        // The story that deletes an unlocked vault is given no index and works on the current
        // vault, so the current vault has to be set here.
        device.env->roots->setCurrentVault(index, false);
        // With index 1 this gives 10. A clean-up that matched the bare prefix "VAULT_1" would also
        // delete "VAULT_10_HAS_PASSWORD"; one that includes the closing underscore does not.
        const std::int64_t other = index * 10;
        auto settings = device.env->settings;
        runTask(settings->set(SimpleStorage::buildKeyForVault(index, "HAS_PASSWORD"), boost::json::value(true)));
        runTask(settings->set(SimpleStorage::buildKeyForVault(other, "HAS_PASSWORD"), boost::json::value(true)));
        runTask(settings->set(QStringLiteral("LANGUAGE"), boost::json::value("fr")));
        device.biometry->copies[index] = QStringLiteral("pw-1");
        device.biometry->copies[other] = QStringLiteral("pw-10");
        // A file beyond those the vault wrote itself, which the removal must find by the stem of
        // the vault.
        writeFile(vaultFileStem(index) + ".sharedVault7.txt");
        writeFile(vaultFileStem(other) + ".DATA.txt");
    }

    // A failed ASSERT_TRUE returns from this function alone, and the constructor that called it
    // goes on. The file is closed when the QFile goes out of scope.
    void writeFile(const QString& name) {
        QFile file(QDir(device.dir.path()).filePath(KelvaroFiles::kFilePrefix + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    QStringList filesOf(std::int64_t i) const {
        return QDir(device.dir.path()).entryList({KelvaroFiles::kFilePrefix + vaultFileStem(i) + ".*"}, QDir::Files);
    }

    QStringList settingsKeysOf(std::int64_t i) const {
        QFile file(QDir(device.dir.path()).filePath(KelvaroFiles::kFilePrefix + SimpleStorage::kFileName));
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList keys;
        const QString prefix = QStringLiteral("VAULT_%1_").arg(i);
        for (const QString& key : QJsonDocument::fromJson(file.readAll()).object().keys())
            if (key.startsWith(prefix)) keys << key;
        return keys;
    }

    bool listed(std::int64_t i) const {
        for (const auto& d : device.env->vaultListOrchestrator->rawVaultList().persoVaultList)
            if (d.index == i) return true;
        return false;
    }

    std::size_t revocationsSent() const {
        return network.transport.exchangesTo(QStringLiteral("revoke-device")).size();
    }

    // The full check of a removal, shared by the tests in which the vault goes. It relies on the
    // constructor having given vault 10 exactly one file, one setting and one keychain copy, so
    // adding another there means changing the counts here.
    void expectRemoved() {
        EXPECT_FALSE(listed(index));
        EXPECT_TRUE(filesOf(index).isEmpty()) << filesOf(index).join(",").toStdString();
        // Only the biometry flag, written false by the keychain clean-up, may stay.
        for (const QString& key : settingsKeysOf(index))
            EXPECT_TRUE(key.endsWith("USES_BIOMETRY")) << key.toStdString();
        EXPECT_EQ(device.biometry->copies.count(index), 0u);
        // Vault 10 keeps all it had.
        const std::int64_t other = index * 10;
        EXPECT_EQ(filesOf(other).size(), 1);
        EXPECT_EQ(settingsKeysOf(other).size(), 1);
        EXPECT_EQ(device.biometry->copies.count(other), 1u);
    }
};

}  // namespace

TEST(VaultRemovalStories, RemovingAnOpenVaultRevokesThisDeviceAndClearsOnlyThatVault) {
    TwoVaults t;
    // Makes sure there are files to delete, since an empty result after the removal would
    // otherwise prove nothing.
    ASSERT_FALSE(t.filesOf(t.index).isEmpty());
    bool succeeded = false, failed = false, loaderAtSuccess = false;
    const auto onSuccess = [&] {
        succeeded = true;
        loaderAtSuccess = t.device.env->indicators->loadingStateNotifier().value().loading;
    };
    runTask(storyDeleteUnlockedVault(t.device.env, {[] { return answer(true); }, onSuccess, [&] { failed = true; }}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(succeeded);
    // Success is told before the loader goes.
    EXPECT_TRUE(loaderAtSuccess);
    EXPECT_FALSE(failed);
    EXPECT_EQ(t.revocationsSent(), 1u);
    // The test still holds the orchestrator, so it can see that the removal locked the vault and
    // did not merely drop it from the list.
    EXPECT_FALSE(t.vault->isUnlocked());
    t.expectRemoved();
    EXPECT_FALSE(t.device.env->indicators->loadingStateNotifier().value().loading);

    // After a restart nothing of the vault comes back.
    t.device.restart();
    EXPECT_FALSE(t.listed(t.index));
    EXPECT_EQ(t.device.env->personalVault(t.index), nullptr);
}

TEST(VaultRemovalStories, DecliningTheConfirmationChangesNothing) {
    TwoVaults t;
    const auto filesBefore = t.filesOf(t.index);
    int errors = 0;
    // The vault is still open while this story runs, and a refusal must neither lock it nor reach
    // the server. Both deletion stories are declined in turn, and no error may be told, since a
    // refusal is not a failure.
    runTask(storyDeleteLockedVault(t.device.env, PersoVaultPublicDescription{t.index, "Perso"},
                                   {[] { return answer(false); }, {}, [&] { ++errors; }}));
    runTask(storyDeleteUnlockedVault(t.device.env, {[] { return answer(false); }, {}, [&] { ++errors; }}));
    EXPECT_EQ(errors, 0);
    EXPECT_TRUE(t.listed(t.index));
    EXPECT_EQ(t.filesOf(t.index), filesBefore);
    EXPECT_EQ(t.device.biometry->copies.count(t.index), 1u);
    EXPECT_TRUE(t.vault->isUnlocked());
    EXPECT_EQ(t.revocationsSent(), 0u);
}

TEST(VaultRemovalStories, ALockedVaultGoesWithoutAnyServerCall) {
    TwoVaults t;
    t.vault->lock(nullptr);
    QCoreApplication::processEvents();
    ASSERT_FALSE(t.vault->isUnlocked());
    // Creating and registering the vault has already used the network. Forgetting those exchanges
    // after the lock lets the later check for none at all speak for the removal alone.
    t.network.transport.clearExchanges();
    int errors = 0;
    runTask(storyDeleteLockedVault(t.device.env, PersoVaultPublicDescription{t.index, "Perso"},
                                   {[] { return answer(true); }, {}, [&] { ++errors; }}));
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, 0);
    EXPECT_TRUE(t.network.transport.exchanges().empty());
    t.expectRemoved();
}

TEST(VaultRemovalStories, ASaveUnderWayEndsBeforeTheVaultsDataIsCleared) {
    TwoVaults t;
    // A save of the open vault waits on the disk while the user locks and removes the vault.
    t.device.vaultFiles->holdWrites();
    auto saving = t.vault->file().persist();
    // Waits until the write is really held. If the removal started earlier, the save might not
    // have reached the disk yet and the order would not be tested.
    ASSERT_TRUE(spinUntil([&] { return t.device.vaultFiles->heldWrites() == 1; }));
    t.vault->lock(nullptr);
    auto removal = subStoryRevokeAndDeletePersoVault(t.device.env, t.index);
    QCoreApplication::processEvents();
    // The removal has begun but must wait for the held write. Had it finished here, the write
    // released next could put a file of the vault back after the clean-up.
    EXPECT_FALSE(removal.isReady());
    t.device.vaultFiles->releaseWrites();
    runTask(std::move(saving));
    runTask(std::move(removal));
    t.expectRemoved();
}

TEST(VaultRemovalStories, AnUnreachableServerIsReportedButTheVaultStillGoes) {
    ScopedRecordingReporter reporter;
    TwoVaults t;
    reporter.shareWith(t.device.reporter);
    // The vault is not locked in this test, so the removal does try to revoke the device and meets
    // this status 500.
    t.network.transport.forceStatus(QStringLiteral("revoke-device"), 500, {}, 5);
    int errors = 0;
    runTask(storyDeleteLockedVault(t.device.env, PersoVaultPublicDescription{t.index, "Perso"},
                                   {[] { return answer(true); }, {}, [&] { ++errors; }}));
    QCoreApplication::processEvents();
    // The failed revocation goes to the reporter and not to the error callback, because for the
    // user the removal succeeded. A pro vault behaves otherwise and stays when the server fails.
    EXPECT_EQ(errors, 0);
    t.expectRemoved();
    bool reported = false;
    for (const auto& r : reporter->reports) reported = reported || r.storyName == "subStoryRevokeAndDeletePersoVault";
    EXPECT_TRUE(reported);
}

TEST(VaultRemovalStories, ARemovalStoppedPartWayCanRunAgain) {
    TwoVaults t;
    t.vault->lock(nullptr);
    QCoreApplication::processEvents();
    // A first run that cleared the local data but died before the list was written.
    runTask(subStoryClearAllLocalVaultData(t.device.env, t.index));
    // Clearing the data leaves the list entry in place, and that entry is what allows the removal
    // to be started again.
    ASSERT_TRUE(t.listed(t.index));
    // The second run finds the local data already gone. It must accept that and go on to remove
    // the entry from the list.
    runTask(subStoryRevokeAndDeletePersoVault(t.device.env, t.index));
    t.expectRemoved();
}
