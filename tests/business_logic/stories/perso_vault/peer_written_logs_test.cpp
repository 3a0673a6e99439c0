// Logs that a device of another maker wrote into: each device of the vault folds every stored
// event as it stands, so that the two devices show the same vault, or refuse it alike.
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_shared_vault/perso_shared_vault_orchestrator.h"
#include "business_logic/stories/perso_vault/methods/received_events.h"
#include "support/simulated_device.h"

#include <gtest/gtest.h>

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
        runTask(onA->launchDeviceSynchro());
        sharedVault = runTask(onA->createSharedVault(QStringLiteral("Team"), QStringLiteral("Ann")));
        onB = b.createVault("Perso");
        auto& content = onB->mutableRawContent();
        content.metadata = onA->rawContent()->metadata;
        content.metadata.currentDeviceIndex = 2;
        content.eventQueue.clear();
        for (const auto& vault : {onA, onB}) runTask(vault->launchFullSynchro());
    }

    void peerWrites(const KelvaroEvent& event) {
        const auto& metadata = onA->rawContent()->metadata;
        network.personalServer->appendEvent(
            *metadata.syncID, encryptEvent(*a.env->cryptography, event, SecretBytes::fromBase64(metadata.syncKey)));
    }
    void peerWritesInTheSharedVault(const KelvaroEvent& event) {
        const auto shared = onA->_persoSharedVault(sharedVault + QStringLiteral("/0_0"));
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
    OneVaultOnTwoDevices d;
    d.peerWrites(deviceAddition(2, QStringLiteral("phone")));
    d.peerWrites(deviceAddition(2, QStringLiteral("phone again")));
    for (const auto& vault : {d.onA, d.onB}) {
        runTask(vault->launchDeviceSynchroThenRefreshState());
        EXPECT_EQ(devicesOf(*vault), (QStringList{"1 device", "2 phone", "2 phone again"}));
    }

    d.peerWrites(DeviceRemovalEvent{2});
    for (const auto& vault : {d.onA, d.onB}) {
        runTask(vault->launchDeviceSynchroThenRefreshState());
        EXPECT_EQ(devicesOf(*vault), QStringList{"1 device"});
    }
}

TEST(PeerWrittenLogs, AFolderCreatedUnderTheSharedRootsIdShowsOnEveryDevice) {
    OneVaultOnTwoDevices d;
    const QString root = d.sharedVault + QStringLiteral("/0_0");
    d.peerWritesInTheSharedVault(
        FolderCreationEvent{QStringLiteral("0_0"), QStringLiteral("Copy"), QStringLiteral("0_0")});
    for (const auto& vault : {d.onA, d.onB}) runTask(vault->launchFullSynchro());
    EXPECT_EQ(foldersOf(*d.onA), (QStringList{root + "<" + root + " Copy", root + "<0_0 Team"}));
    EXPECT_EQ(foldersOf(*d.onB), foldersOf(*d.onA));
}

// A kind that its log may not hold fails the fold on every device: each keeps the vault it
// showed until it locks, and none opens it again, with the error that says the data cannot be
// read.
TEST(PeerWrittenLogs, AKindItsLogRefusesKeepsTheVaultFromOpeningOnEveryDevice) {
    struct Case {
        const char* name;
        void (*write)(OneVaultOnTwoDevices&);
        const char* failure;
    };
    const Case cases[] = {
        {"a shared vault's name in the vault's own log",
         [](OneVaultOnTwoDevices& d) { d.peerWrites(SharedVaultNameEditionEvent{QStringLiteral("Renamed")}); },
         "std: Cannot add a shared vault event to a regular vault"},
        {"a credit card in the shared vault",
         [](OneVaultOnTwoDevices& d) {
             CreditCardCreationEvent card;
             card.elId = QStringLiteral("2_1_0");
             card.cardTitle = QStringLiteral("Card");
             d.peerWritesInTheSharedVault(card);
         },
         "std: Credit card cannot be shared"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneVaultOnTwoDevices d;
        const QStringList shown = foldersOf(*d.onA);
        c.write(d);
        for (const auto& vault : {d.onA, d.onB}) {
            EXPECT_EQ(failureClass(vault->launchFullSynchro()), c.failure);
            EXPECT_EQ(foldersOf(*vault), shown);
        }
        EXPECT_EQ(d.onA->_allVaultEvents(), d.onB->_allVaultEvents());
        EXPECT_EQ(d.onA->_allSharedVaultEvents(d.sharedVault), d.onB->_allSharedVaultEvents(d.sharedVault));

        for (const auto& vault : {d.onA, d.onB}) {
            vault->lock();
            ASSERT_TRUE(spinUntil([&] { return !vault->rawContent(); }));
            EXPECT_EQ(failureClass(vault->authWithoutPassword()), "CorruptedVaultDataException");
            EXPECT_FALSE(vault->isUnlocked());
        }
    }
}
