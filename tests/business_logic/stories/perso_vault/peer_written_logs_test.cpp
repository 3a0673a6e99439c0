// Logs that a device of another maker wrote into: each device of the vault folds every stored
// event as it stands, so that the two devices show the same vault, or refuse it alike.
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_shared_vault/perso_shared_vault_orchestrator.h"
#include "business_logic/stories/perso_vault/methods/received_events.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "support/recording_error_reporter.h"
#include "support/simulated_device.h"

#include <gtest/gtest.h>

#include <algorithm>

// Texts read as text in test failures.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// One vault on devices A and B (B given A's metadata, as a pairing does), with a shared vault
// of its own; a peer writes straight into their logs on the server.
struct OneVaultOnTwoDevices {
    SimulatedNetwork network;
    SimulatedDevice a{network}, b{network};
    std::shared_ptr<PersoVaultOrchestrator> onA, onB;
    QString sharedVault;

    OneVaultOnTwoDevices() {
        onA = a.createVault("Perso");
        runTask(onA->synchro().launchDeviceSynchro());
        sharedVault = runTask(onA->sharing().createSharedVault(QStringLiteral("Team"), QStringLiteral("Ann")));
        onB = b.createVault("Perso");
        auto& content = onB->mutableRawContent();
        content.metadata = onA->rawContent()->metadata;
        content.metadata.currentDeviceIndex = 2;
        content.eventQueue.clear();
        for (const auto& vault : {onA, onB}) runTask(vault->synchro().launchFullSynchro());
    }

    void peerWrites(const KelvaroEvent& event) {
        const auto& metadata = onA->rawContent()->metadata;
        network.personalServer->appendEvent(
            *metadata.syncID, encryptEvent(*a.env->cryptography, event, SecretBytes::fromBase64(metadata.syncKey)));
    }
    void peerWritesInTheSharedVault(const KelvaroEvent& event) {
        const auto shared = onA->sharing().persoSharedVault(sharedVault + QStringLiteral("/0_0"));
        network.personalServer->appendSharedVaultEvent(
            shared->place().serverId,
            encryptEvent(*a.env->cryptography, event, SecretBytes::fromBase64(shared->secretKey())));
    }
};

QStringList devicesOf(const PersoVaultOrchestrator& vault) {
    QStringList devices;
    for (const auto& device : vault.unlockedState()->devices)
        devices << QString::number(device.index) + QLatin1Char(' ') + device.name;
    return devices;
}

QStringList foldersOf(const PersoVaultOrchestrator& vault) {
    QStringList folders;
    for (const auto& folder : vault.unlockedState()->folders)
        folders << folder->id + QLatin1Char('<') + folder->parentID + QLatin1Char(' ') + folder->name;
    return folders;
}

KelvaroEvent deviceAddition(std::int64_t index, const QString& name) {
    return DeviceAdditionEvent{index, name, QStringLiteral("1.0.0"), DateTime::local(2026, 1, 15, 10, 0, 0)};
}

}  // namespace

TEST(PeerWrittenLogs, ADeviceIndexAddedTwiceIsListedTwiceAndRemovedOnceOnEveryDevice) {
    // An index that neither A nor B holds: a device whose own index others hold moves on.
    OneVaultOnTwoDevices d;
    d.peerWrites(deviceAddition(4, QStringLiteral("phone")));
    d.peerWrites(deviceAddition(4, QStringLiteral("phone again")));
    for (const auto& vault : {d.onA, d.onB}) {
        runTask(vault->synchro().launchDeviceSynchroThenRefreshState());
        EXPECT_EQ(devicesOf(*vault), (QStringList{"1 device", "4 phone", "4 phone again"}));
    }

    d.peerWrites(DeviceRemovalEvent{4});
    for (const auto& vault : {d.onA, d.onB}) {
        runTask(vault->synchro().launchDeviceSynchroThenRefreshState());
        EXPECT_EQ(devicesOf(*vault), QStringList{"1 device"});
    }
}

TEST(PeerWrittenLogs, AFolderCreatedUnderTheSharedRootsIdShowsOnEveryDevice) {
    OneVaultOnTwoDevices d;
    const QString root = d.sharedVault + QStringLiteral("/0_0");
    d.peerWritesInTheSharedVault(
        FolderCreationEvent{QStringLiteral("0_0"), QStringLiteral("Copy"), QStringLiteral("0_0")});
    for (const auto& vault : {d.onA, d.onB}) runTask(vault->synchro().launchFullSynchro());
    EXPECT_EQ(foldersOf(*d.onA), (QStringList{root + "<" + root + " Copy", root + "<0_0 Team"}));
    EXPECT_EQ(foldersOf(*d.onB), foldersOf(*d.onA));
}

// A kind that the vault's own log may not hold fails the fold on every device: each keeps the
// vault it showed until it locks, and none opens it again, with the error that says the data
// cannot be read.
TEST(PeerWrittenLogs, AKindTheOwnLogRefusesKeepsTheVaultFromOpeningOnEveryDevice) {
    OneVaultOnTwoDevices d;
    const QStringList shown = foldersOf(*d.onA);
    d.peerWrites(SharedVaultNameEditionEvent{QStringLiteral("Renamed")});
    for (const auto& vault : {d.onA, d.onB}) {
        EXPECT_EQ(failureClass(vault->synchro().launchFullSynchro()),
                  "std: Cannot add a shared vault event to a regular vault");
        EXPECT_EQ(foldersOf(*vault), shown);
    }
    EXPECT_EQ(d.onA->_allVaultEvents(), d.onB->_allVaultEvents());
    for (const auto& vault : {d.onA, d.onB}) {
        vault->lock();
        ASSERT_TRUE(spinUntil([&] { return !vault->rawContent(); }));
        EXPECT_EQ(failureClass(vault->password().authWithoutPassword()), "CorruptedVaultDataException");
        EXPECT_FALSE(vault->isUnlocked());
    }
}

// A kind that a shared vault's log may not hold, written by any member's device, is reported
// and passed over alike on every device: the rest of the shared vault shows, and the vault
// still opens.
TEST(PeerWrittenLogs, AKindASharedLogRefusesIsPassedOverAlikeOnEveryDevice) {
    ScopedRecordingReporter reporter;
    OneVaultOnTwoDevices d;
    const QString root = d.sharedVault + QStringLiteral("/0_0");
    CreditCardCreationEvent card;
    card.elId = QStringLiteral("2_1_0");
    card.cardTitle = QStringLiteral("Card");
    d.peerWritesInTheSharedVault(card);
    d.peerWritesInTheSharedVault(
        FolderCreationEvent{QStringLiteral("2_1_1"), QStringLiteral("Later"), QStringLiteral("0_0")});
    for (const auto& vault : {d.onA, d.onB}) runTask(vault->synchro().launchFullSynchro());
    EXPECT_EQ(foldersOf(*d.onA), (QStringList{d.sharedVault + "/2_1_1<" + root + " Later", root + "<0_0 Team"}));
    EXPECT_EQ(foldersOf(*d.onB), foldersOf(*d.onA));
    EXPECT_TRUE(d.onA->unlockedState()->creditCards.empty());
    // Each device reports it to its own reporter.
    for (const SimulatedDevice* device : {&d.a, &d.b}) {
        const auto& reports = device->reporter->reports;
        EXPECT_TRUE(std::any_of(reports.begin(), reports.end(), [](const auto& report) {
            return report.storyName == QStringLiteral("PersoVaultState.applyShareVaultEvents");
        }));
    }
    EXPECT_TRUE(reporter->reports.empty());
    for (const auto& vault : {d.onA, d.onB}) {
        vault->lock();
        ASSERT_TRUE(spinUntil([&] { return !vault->rawContent(); }));
        runTask(vault->password().authWithoutPassword());
        EXPECT_TRUE(vault->isUnlocked());
        EXPECT_EQ(foldersOf(*vault), foldersOf(*d.onA));
    }
}
