// Devices joining a personal vault by pairing and by restore, end to end on the fake personal
// server: what they receive, the device index each one takes, and the master password each one
// leaves in the log.
#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/pairing_test_support.h"

#include <gtest/gtest.h>

#include <set>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// Every device synchronises twice, in turn, so that each has seen what all the others sent.
void launchFullSynchroOf(const std::vector<std::shared_ptr<PersoVaultOrchestrator>>& vaults) {
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& vault : vaults) runTask(vault->synchro().launchDeviceSynchroThenRefreshState());
}

QCoro::Task<void> bothAtOnce(QCoro::Task<std::shared_ptr<PersoVaultOrchestrator>>& first,
                             QCoro::Task<std::shared_ptr<PersoVaultOrchestrator>>& second,
                             std::shared_ptr<PersoVaultOrchestrator>& firstOut,
                             std::shared_ptr<PersoVaultOrchestrator>& secondOut) {
    firstOut = co_await std::move(first);
    secondOut = co_await std::move(second);
}

}  // namespace

TEST(Pairing, PairedAndRestoredDevicesShareTheVaultAndRecordTheirPassword) {
    SimulatedNetwork network;
    SimulatedDevice a(network, "laptop"), b(network, "phone"), c(network, "tablet");
    auto onA = newVault(a, QStringLiteral("correct horse"));
    runTask(createAccount(onA, "mail"));
    runTask(createAccount(onA, "bank"));

    const PhysicalDataTransferDTO transfer = runTask(onA->pairing().generateDevicePairingCode());
    auto onB = pairDevice(b, transfer.physicalTransferCodes, QStringLiteral("correct horse"));
    EXPECT_EQ(onB->currentDeviceIndex(), 2);
    EXPECT_EQ(accountNames(*onB), (QStringList{"bank", "mail"}));
    EXPECT_TRUE(onB->password().hasPassword());
    EXPECT_EQ(b.env->personalVault(onB->publicDescription().index), onB) << "the paired vault is listed";

    // Both edit, and converge.
    runTask(createAccount(onB, "shop"));
    const QString mailId = [&] {
        for (const auto& account : onA->unlockedState()->internetAccounts)
            if (account->name == "mail") return account->id;
        return QString();
    }();
    runTask(onA->elements().editInternetAccountName(mailId, "mail (work)"));
    launchFullSynchroOf({onA, onB});
    EXPECT_EQ(accountNames(*onA), (QStringList{"bank", "mail (work)", "shop"}));
    EXPECT_EQ(accountNames(*onB), accountNames(*onA));

    // A third device restores from what the server keeps.
    const PersoVaultMetadata metadata = onA->rawContent()->metadata;
    const std::int64_t restoreIndex = runTask(c.env->vaultListOrchestrator->getNextVaultIndex());
    auto onC = runTask(PersoVaultCreateMethod::restorePersoVault(
        c.env, PersoVaultPublicDescription{restoreIndex, "Perso"}, metadata.syncKey, metadata.syncAuthCode,
        DataBackupToRestore{*metadata.syncID, QString()}, QStringLiteral("correct horse")));
    EXPECT_EQ(onC->currentDeviceIndex(), 3);
    EXPECT_EQ(accountNames(*onC), accountNames(*onA));
    EXPECT_TRUE(onC->rawContent()->eventQueue.empty()) << "the restore ends synchronised";

    launchFullSynchroOf({onA, onB, onC});
    for (const auto& vault : {onA, onB, onC}) {
        SCOPED_TRACE(vault->currentDeviceIndex().value_or(-1));
        for (std::int64_t device : {1, 2, 3}) EXPECT_EQ(masterPasswordOfDevice(*vault, device), "correct horse");
        EXPECT_EQ(stateDeviceIndexes(*vault), (std::vector<std::int64_t>{1, 2, 3}));
    }
}

TEST(Pairing, DevicesPairedFromTheSameLogNeverShareAnIndex) {
    // One after the other, the second sees the first's addition before it sends its own; at
    // the same moment, both send and the later addition moves to the next index.
    for (const bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce ? "at once" : "one after the other");
        SimulatedNetwork network;
        SimulatedDevice a(network, "laptop"), b(network, "phone"), c(network, "tablet");
        auto onA = newVault(a);
        runTask(createAccount(onA, "from A"));
        // Both codes are made before either new device has synchronised: both hold a log whose
        // next device index is 2.
        const QString codeB = runTask(onA->pairing().generateDevicePairingCode()).physicalTransferCodes;
        const QString codeC = runTask(onA->pairing().generateDevicePairingCode()).physicalTransferCodes;
        auto [dataB, bNeedsPassword] = readPairingCode(b, codeB, std::nullopt);
        auto [dataC, cNeedsPassword] = readPairingCode(c, codeC, std::nullopt);
        EXPECT_FALSE(bNeedsPassword);

        std::shared_ptr<PersoVaultOrchestrator> onB, onC;
        if (atOnce) {
            auto pairingB = createFromPairing(b, std::move(dataB), std::nullopt);
            auto pairingC = createFromPairing(c, std::move(dataC), std::nullopt);
            runTask(bothAtOnce(pairingB, pairingC, onB, onC));
        } else {
            onB = runTask(createFromPairing(b, std::move(dataB), std::nullopt));
            onC = runTask(createFromPairing(c, std::move(dataC), std::nullopt));
        }
        const std::set<std::int64_t> indexes{*onB->currentDeviceIndex(), *onC->currentDeviceIndex()};
        EXPECT_EQ(indexes, (std::set<std::int64_t>{2, 3}));

        runTask(createAccount(onB, "from B"));
        runTask(createAccount(onC, "from C"));
        launchFullSynchroOf({onA, onB, onC});
        // The addition that lost its index stays in the log, but the device that moved on is
        // listed once, under the index it moved to, on every device.
        const std::vector<std::int64_t> listed{1, 2, 3};
        for (const auto& vault : {onA, onB, onC}) {
            SCOPED_TRACE(vault->currentDeviceIndex().value_or(-1));
            EXPECT_EQ(accountNames(*vault), (QStringList{"from A", "from B", "from C"}));
            EXPECT_EQ(stateDeviceIndexes(*vault), listed);
        }
        EXPECT_EQ(serverDeviceIndexes(network, *onA->synchro().syncId()), (std::vector<std::int64_t>{1, 2, 3}));

        // Revoking one device leaves the other one working.
        runTask(onA->devices().revokeDevice(*onB->currentDeviceIndex()));
        EXPECT_EQ(failureClass(onB->synchro().launchDeviceSynchro()), "PersoDeviceRevokedException");
        EXPECT_EQ(failureClass(onC->synchro().launchDeviceSynchro()), "");
    }
}

TEST(Pairing, TheInvitingDeviceSendsWhatItStillHeldQueuedFirst) {
    // A device that joined before its addition reached the server (a vault file of an earlier
    // version) invites a third one: its own index must already be taken when the third reads the log.
    SimulatedNetwork network;
    SimulatedDevice a(network, "laptop"), b(network, "phone"), c(network, "tablet");
    auto onA = newVault(a);
    runTask(onA->synchro().launchDeviceSynchro());
    auto onB = b.createVault("Perso");
    onB->mutableRawContent().metadata = onA->rawContent()->metadata;
    onB->mutableRawContent().metadata.currentDeviceIndex = 2;
    onB->mutableRawContent().eventQueue = {
        DeviceAdditionEvent{2, QStringLiteral("phone"), QStringLiteral("6.0.0"), network.clock->now()}};
    for (const auto& [index, event] : onA->rawContent()->eventList)
        onB->mutableRawContent().eventList.emplace(index, event);

    auto onC = pairDevice(c, runTask(onB->pairing().generateDevicePairingCode()).physicalTransferCodes);
    EXPECT_EQ(onC->currentDeviceIndex(), 3);
    EXPECT_EQ(serverDeviceIndexes(network, *onA->synchro().syncId()), (std::vector<std::int64_t>{1, 2, 3}));
}

TEST(Pairing, PairingDataWithoutAPasswordBackupKeyIsRefusedBeforeAnythingIsSaved) {
    SimulatedNetwork network;
    SimulatedDevice a(network), b(network);
    auto onA = newVault(a);
    DevicePairingDataToTransfer data;
    data.syncID = *onA->synchro().syncId();
    data.syncAuthCode = onA->rawContent()->metadata.syncAuthCode;
    data.syncKey = onA->rawContent()->metadata.syncKey;
    data.events.emplace(0, DeviceAdditionEvent{1, "laptop", "6.0.0", network.clock->now()});
    network.transport.clearExchanges();

    EXPECT_EQ(failureClass(createFromPairing(b, std::move(data), std::nullopt)),
              "std: Password backup key should have been set.");
    EXPECT_TRUE(network.transport.exchanges().empty());
    EXPECT_TRUE(b.env->vaultListOrchestrator->rawVaultList().persoVaultList.empty());
    EXPECT_FALSE(b.env->files->hasFileStartingWith(vaultFileStem(0)));
    EXPECT_FALSE(b.env->files->hasFileStartingWith(vaultFileStem(1)));
}

namespace {

// A log with a hole (index 20), a removal at 5 and a second device added at 10, then long
// accounts, one with the punctuation of JSON in its values; and a queued account.
RawPersoVaultContent pairingFixture() {
    RawPersoVaultContent content;
    const DateTime date = DateTime::local(2026, 1, 15, 10, 0, 0);
    content.eventList.emplace(0, PasswordBackupKeyGenerationEvent{QStringLiteral("a2V5")});
    content.eventList.emplace(1, DeviceAdditionEvent{1, QStringLiteral("laptop"), QStringLiteral("6.0.0"), date});
    for (std::int64_t index = 2; index < 40; ++index) {
        if (index == 20) continue;
        if (index == 5) {
            content.eventList.emplace(index, DeviceRemovalEvent{7});
        } else if (index == 3) {
            content.eventList.emplace(
                index, accountCreation(QStringLiteral("1_3"), QStringLiteral("\"},{\"7\":[\\\\\n\u00e9,\\")));
        } else if (index == 10) {
            content.eventList.emplace(index, DeviceAdditionEvent{2, QStringLiteral("phone"), "6.0.0", date});
        } else {
            content.eventList.emplace(
                index, accountCreation(QStringLiteral("1_%1").arg(index), QString(1000, QLatin1Char('x'))));
        }
    }
    content.eventQueue.push_back(accountCreation(QStringLiteral("1_99"), QStringLiteral("queued")));
    PersoVaultMetadata metadata = content.metadata;
    metadata.currentDeviceIndex = 1;
    metadata.syncID = QStringLiteral("vault1");
    metadata.syncAuthCode = QStringLiteral("code");
    metadata.syncKey = QStringLiteral("c3luYw==");
    metadata.lastElementIndex = 99;
    content.metadata = metadata;
    return content;
}

// The same content with the first `count` events of its list.
RawPersoVaultContent withFirstEvents(const RawPersoVaultContent& content, std::size_t count) {
    RawPersoVaultContent cut;
    for (const auto& [index, event] : content.eventList) {
        if (cut.eventList.size() == count) break;
        cut.eventList.emplace(index, event);
    }
    cut.eventQueue = content.eventQueue;
    cut.metadata = content.metadata;
    return cut;
}

std::int64_t requestFor(const RawPersoVaultContent& content) {
    return PairingMethods::_pairingRequestBytesFor(content.toJsonText().size());
}

}  // namespace

// A content whose transfer would pass the limit sends the same text with its list cut after the
// most events that fit: never before a device change or a key generation, which a new device
// reads once, when it is made; else nothing is sent at all.
TEST(Pairing, AContentTooLargeForOneTransferSendsTheLongestStartOfItsLogThatFits) {
    const RawPersoVaultContent content = pairingFixture();
    const std::size_t events = content.eventList.size();
    const std::int64_t whole = requestFor(content);
    const std::int64_t upToSecondDevice = requestFor(withFirstEvents(content, 11));
    const struct {
        const char* name;
        std::int64_t limit;
        bool refused;
        std::optional<std::size_t> kept;  // none: any count that is the most that fits
    } cases[] = {
        {"the whole fits", whole, false, events},
        {"one byte short", whole - 1, false, events - 1},
        {"half way", (whole + upToSecondDevice) / 2, false, std::nullopt},
        {"up to the second device", upToSecondDevice, false, 11},
        {"just short of the second device", upToSecondDevice - 1, true, std::nullopt},
        {"not even the metadata", 100, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.refused) {
            try {
                PairingMethods::_pairingContentText(content, c.limit);
                ADD_FAILURE() << "sent";
            } catch (const PairingDataTooLargeException& e) {
                EXPECT_EQ(e.neededBytes, upToSecondDevice);
                EXPECT_EQ(e.limitBytes, c.limit);
            }
            continue;
        }
        const QByteArray text = PairingMethods::_pairingContentText(content, c.limit);
        const std::size_t kept = RawPersoVaultContent::fromJsonString(text.toStdString()).eventList.size();
        if (c.kept) EXPECT_EQ(kept, *c.kept);
        EXPECT_GE(kept, 11u);
        // Byte for byte what the vault writes of that start of its list, queue and metadata.
        EXPECT_EQ(text, withFirstEvents(content, kept).toJsonText());
        EXPECT_LE(PairingMethods::_pairingRequestBytesFor(text.size()), c.limit);
        if (kept < events) EXPECT_GT(requestFor(withFirstEvents(content, kept + 1)), c.limit);
    }
    // What a new device reads of it.
    const QByteArray cut = PairingMethods::_pairingContentText(content, whole - 1);
    const auto data = DevicePairingDataToTransfer::fromJsonString(cut.toStdString());
    EXPECT_EQ(data.events, withFirstEvents(content, events - 1).eventList);
    EXPECT_EQ(data.syncID, QStringLiteral("vault1"));
}

// The size a transfer is measured by before its encryption is at least what the encryption
// makes of it, and not much more, so that a transfer that fits is not refused.
TEST(Pairing, ATransfersRequestIsNoLargerThanItWasMeasured) {
    SimulatedNetwork network;
    SimulatedDevice a(network);
    auto onA = newVault(a, QStringLiteral("pw"));
    for (int i = 0; i < 200; ++i)
        onA->mutableRawContent().eventQueue.push_back(
            accountCreation(QStringLiteral("1_%1").arg(i), QString(2000 + i, QChar(0x20AC))));
    runTask(onA->synchro().launchDeviceSynchro());
    const std::int64_t measured =
        PairingMethods::_pairingRequestBytesFor(PairingMethods::_pairingContentText(*onA->rawContent()).size());
    network.transport.clearExchanges();
    runTask(onA->pairing().generateDevicePairingCode());
    std::optional<std::int64_t> sent;
    for (const auto& exchange : network.transport.exchanges())
        if (exchange.request.endpoint.endsWith(QLatin1String("sendEncryptedDataForOneTimeSync")))
            sent = exchange.request.body.toUtf8().size();
    ASSERT_TRUE(sent);
    EXPECT_LE(*sent, measured);
    EXPECT_GT(*sent, measured - 2048);
}
