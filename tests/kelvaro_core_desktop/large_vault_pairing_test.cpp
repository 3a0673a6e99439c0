// Pairing a new device to a vault of 100,000 accounts, over the program's own HTTP transport,
// with the development server program, which takes at most 16 MiB in a request as the servers do.
#include "../business_logic/platform_and_web_services/perso_api/dev_server_process.h"
#include "business_logic/platform_and_web_services/perso_api/perso_server_url.h"
#include "business_logic/stories/perso_vault/pairing_test_support.h"
#include "desktop_transport.h"
#include "foundation/exceptions/exceptions.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <set>

namespace kelvaro::testing {
namespace {

std::vector<std::int64_t> indexesOf(const IndexedEventList& list) {
    std::vector<std::int64_t> indexes;
    for (const auto& [index, event] : list) indexes.push_back(index);
    return indexes;
}

bool changesDevicesOrKey(const KelvaroEvent& event) {
    return std::holds_alternative<DeviceAdditionEvent>(event.variant()) ||
           std::holds_alternative<DeviceRemovalEvent>(event.variant()) ||
           std::holds_alternative<PasswordBackupKeyGenerationEvent>(event.variant());
}

// The vault an import of 100,000 accounts in 500 folders makes, queued at once and sent.
void importLargeVault(PersoVaultOrchestrator& vault, int folders, int accounts) {
    auto& content = vault.mutableRawContent();
    int id = 0;
    for (int f = 0; f < folders; ++f)
        content.eventQueue.push_back(FolderCreationEvent{QStringLiteral("1_%1").arg(id++),
                                                         QStringLiteral("Folder %1").arg(f), QStringLiteral("0_0")});
    for (int i = 0; i < accounts; ++i) {
        InternetAccountCreationEvent account;
        account.elId = QStringLiteral("1_%1").arg(id++);
        account.name = QStringLiteral("Account %1").arg(i);
        account.urls = QStringList{QStringLiteral("https://site%1.example.test/login").arg(i)};
        account.login = QStringLiteral("user.%1@example.test").arg(i);
        account.pwd = QStringLiteral("pw-%1-Xq7!vR2#mK9").arg(i);
        account.parentID = QStringLiteral("1_%1").arg(i % folders);
        account.date = DateTime::local(2026, 1, 15, 10, 0, 0);
        content.eventQueue.push_back(std::move(account));
    }
    PersoVaultMetadata metadata = content.metadata;
    metadata.lastElementIndex = id - 1;
    content.metadata = metadata;
}

TEST(LargeVaultPairing, ANewDeviceJoinsAVaultOf100000AccountsAndEndsWithTheSameLog) {
    QElapsedTimer elapsed;
    elapsed.start();
    DevServerProcess server;
    ASSERT_TRUE(server.start());
    SimulatedNetwork network;
    network.persoServerBaseUrl = persoServerBaseUrlFor(server.origin());
    DesktopTransport transport;
    SimulatedDevice a(network, "laptop"), b(network, "phone"), c(network, "tablet");
    const QString password = QStringLiteral("large vault");

    auto onA = newVault(a, password);
    importLargeVault(*onA, 500, 100'000);
    runTask(onA->synchro().launchDeviceSynchroThenRefreshState());
    ASSERT_TRUE(onA->rawContent()->eventQueue.empty());
    const std::size_t logSize = onA->rawContent()->eventList.size();
    ASSERT_GE(logSize, 100'500u);
    const qint64 imported = elapsed.restart();

    // The whole content would take a request of about 49 MB; the code carries the start of the log.
    const QString code = runTask(onA->pairing().generateDevicePairingCode()).physicalTransferCodes;
    const auto [data, askedPassword] = readPairingCode(b, code, password);
    EXPECT_TRUE(askedPassword);
    const std::vector<std::int64_t> sent = indexesOf(data.events);
    ASSERT_FALSE(sent.empty());
    EXPECT_LT(sent.size(), logSize);
    // A contiguous start of the log, as the inviting device holds it, with every device change and
    // key generation: what a new device reads at once, the rest it fetches after the last index.
    const std::vector<std::int64_t> all = indexesOf(onA->rawContent()->eventList);
    EXPECT_TRUE(std::equal(sent.begin(), sent.end(), all.begin()));
    for (const auto& [index, event] : onA->rawContent()->eventList)
        if (changesDevicesOrKey(event)) EXPECT_TRUE(data.events.contains(index)) << index;
    EXPECT_EQ(data.syncID, onA->rawContent()->metadata.syncID);

    auto onB = runTask(createFromPairing(b, data, password));
    const qint64 paired = elapsed.restart();
    EXPECT_EQ(onB->currentDeviceIndex(), 2);
    EXPECT_EQ(onB->unlockedState()->internetAccounts.size(), 100'000u);

    // Both devices end with one log: nothing lost, nothing twice.
    runTask(onA->synchro().launchDeviceSynchroThenRefreshState());
    runTask(onB->synchro().launchDeviceSynchroThenRefreshState());
    EXPECT_EQ(onA->rawContent()->eventList, onB->rawContent()->eventList);
    EXPECT_TRUE(onB->rawContent()->eventQueue.empty());
    std::set<QString> ids;
    for (const auto& account : onB->unlockedState()->internetAccounts) ids.insert(account->id);
    EXPECT_EQ(ids.size(), 100'000u);
    EXPECT_EQ(masterPasswordOfDevice(*onA, 2), password);

    // A third device would now need the log up to the second one's addition, at its end: the
    // whole vault, more than one transfer carries. The code is refused before anything is sent.
    try {
        runTask(onA->pairing().generateDevicePairingCode());
        ADD_FAILURE() << "a transfer larger than a request was made";
    } catch (const PairingDataTooLargeException& e) {
        EXPECT_EQ(e.limitBytes, kPairingRequestBytes);
        EXPECT_GT(e.neededBytes, 40'000'000);
        std::cout << "a third device would need a transfer of " << e.neededBytes << " bytes" << std::endl;
    }
    std::cout << "100,000 accounts: imported and sent in " << imported << " ms, paired in " << paired
              << " ms (the code carried " << sent.size() << " of " << logSize << " events), checked in "
              << elapsed.elapsed() << " ms" << std::endl;
}

}  // namespace
}  // namespace kelvaro::testing
