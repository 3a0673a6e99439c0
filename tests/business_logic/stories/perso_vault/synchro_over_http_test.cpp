// Two devices share a vault through the development server program over loopback HTTP, with
// one of its fault hooks on the way.
#include "../../platform_and_web_services/perso_api/dev_server_process.h"
#include "../../platform_and_web_services/perso_api/loopback_http_companion.h"
#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/platform_and_web_services/perso_api/perso_server_url.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "support/simulated_device.h"
#include "support/temp_dir.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <optional>

using namespace kelvaro;
using namespace kelvaro::testing;

TEST(PersoSynchroOverHttp, TwoDevicesConvergeThroughTheDevelopmentServer) {
    DevServerProcess server;
    ASSERT_TRUE(server.start());
    SimulatedNetwork network;
    network.persoServerBaseUrl = persoServerBaseUrlFor(server.origin());
    LoopbackHttpCompanion companion;  // replaces the in-memory transport for this test
    SimulatedDevice a(network), b(network);

    auto onA = a.createVault("Perso");
    onA->mutableRawContent().eventQueue.push_back(accountCreation("1_0", "first"));
    runTask(onA->synchro().launchDeviceSynchro());
    auto onB = b.createVault("Perso");
    onB->mutableRawContent().metadata = onA->rawContent()->metadata;
    onB->mutableRawContent().metadata.currentDeviceIndex = 2;
    onB->mutableRawContent().eventQueue.clear();

    // The first upload of B is answered short: B keeps its queue and sends it once more.
    onB->mutableRawContent().eventQueue.push_back(
        InternetAccountNameEditionEvent{.elId = "1_0", .name = "from B", .date = DateTime::local(2026, 1, 15, 11)});
    ASSERT_EQ(server.postHook("personal/shorten-inserted-ids-map", R"({"count":1})"), 204);
    EXPECT_EQ(failureClass(onB->synchro().launchDeviceSynchro()), "IncompleteServerUpdateException");
    EXPECT_EQ(onB->rawContent()->eventQueue.size(), 1u);
    runTask(onB->synchro().launchDeviceSynchroThenRefreshState());
    EXPECT_TRUE(onB->rawContent()->eventQueue.empty());

    runTask(onA->synchro().launchDeviceSynchroThenRefreshState());
    std::vector<KelvaroEvent> onALog, onBLog;
    for (const auto& [index, event] : onA->rawContent()->eventList) onALog.push_back(event);
    for (const auto& [index, event] : onB->rawContent()->eventList) onBLog.push_back(event);
    EXPECT_EQ(onALog, onBLog);
    ASSERT_EQ(onA->unlockedState()->internetAccounts.size(), 1u);
    EXPECT_EQ(onA->unlockedState()->internetAccounts[0]->name, "from B");
    const auto statuses = runTask(onA->devices().getDeviceSyncStatuses());
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_FALSE(statuses[0].isOutOfSync);
    EXPECT_FALSE(statuses[1].isOutOfSync);
}

TEST(PersoSynchroOverHttp, WithAStateFileTheDevelopmentServerKnowsItsVaultsAfterARestart) {
    TempDir dir;
    const QString state = dir.file("server.json");
    // One port for every run, as the program keeps the server's address.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QString port = QString::number(probe.serverPort());
    probe.close();
    const QStringList withState{QStringLiteral("--port"), port, QStringLiteral("--state"), state};

    SimulatedNetwork network;
    network.persoServerBaseUrl = persoServerBaseUrlFor(QStringLiteral("http://127.0.0.1:") + port);
    LoopbackHttpCompanion companion;
    SimulatedDevice device(network);
    auto vault = device.createVault("Perso");
    {
        DevServerProcess server;
        ASSERT_TRUE(server.start(withState));
        vault->mutableRawContent().eventQueue.push_back(accountCreation("1_0", "first"));
        runTask(vault->synchro().launchDeviceSynchro());
    }
    {
        DevServerProcess server;
        ASSERT_TRUE(server.start(withState));
        vault->mutableRawContent().eventQueue.push_back(accountCreation("1_1", "second"));
        runTask(vault->synchro().launchDeviceSynchroThenRefreshState());
        EXPECT_TRUE(vault->rawContent()->eventQueue.empty());
        EXPECT_EQ(vault->unlockedState()->internetAccounts.size(), 2u);
    }
    // A server that forgot the vault refuses it, and the program says so rather than that the
    // answer was malformed.
    {
        DevServerProcess server;
        ASSERT_TRUE(server.start({QStringLiteral("--port"), port}));
        vault->mutableRawContent().eventQueue.push_back(accountCreation("1_2", "third"));
        EXPECT_EQ(failureClass(vault->synchro().launchDeviceSynchro()), "UnexpectedApiResult");
    }
    // A state file it cannot read stops it, and stays as it was.
    QFile damaged(state);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("{\"counter\":");
    damaged.close();
    DevServerProcess server;
    ASSERT_TRUE(server.launch(withState));
    EXPECT_EQ(server.exitCode(), 1);
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    EXPECT_EQ(damaged.readAll(), QByteArray("{\"counter\":"));
}

// A's vault, which B holds too as device 2, over the development server.
struct TwoDevicesOverHttp : ::testing::Test {
    DevServerProcess server;
    SimulatedNetwork network;
    std::optional<LoopbackHttpCompanion> companion;
    std::optional<SimulatedDevice> a, b;
    std::shared_ptr<PersoVaultOrchestrator> onA, onB;

    void SetUp() override {
        ASSERT_TRUE(server.start());
        network.persoServerBaseUrl = persoServerBaseUrlFor(server.origin());
        companion.emplace();
        a.emplace(network);
        b.emplace(network);
        onA = a->createVault("Perso");
        runTask(onA->synchro().launchDeviceSynchro());
        onB = b->createVault("Perso");
        onB->mutableRawContent().metadata = onA->rawContent()->metadata;
        onB->mutableRawContent().metadata.currentDeviceIndex = 2;
        onB->mutableRawContent().eventQueue.clear();
        runTask(onB->synchro().launchDeviceSynchro());
    }
};

// B's rename to "Bob" is on the server when A, within one tick of the clock, renames the same
// account "Bob", "Robert", "Bob": both devices end on A's last choice.
TEST_F(TwoDevicesOverHttp, RenamesAtTheSameDateEndOnTheLastOneOnBothDevices) {
    runTask(onA->elements().createInternetAccount("Mail", "me", "pw", std::nullopt, {}, std::nullopt, "0_0"));
    runTask(onB->synchro().launchDeviceSynchroThenRefreshState());

    runTask(onB->elements().editInternetAccountName("1_0", "Bob"));
    runTask(onB->synchro().launchDeviceSynchroThenRefreshState());
    for (const char* name : {"Bob", "Robert", "Bob"}) runTask(onA->elements().editInternetAccountName("1_0", name));
    runTask(onA->synchro().launchDeviceSynchroThenRefreshState());
    runTask(onB->synchro().launchDeviceSynchroThenRefreshState());

    for (const auto& vault : {onA, onB}) {
        ASSERT_EQ(vault->unlockedState()->internetAccounts.size(), 1u);
        EXPECT_EQ(vault->unlockedState()->internetAccounts[0]->name, "Bob");
    }
}

// The development server stores a creation and drops its answer: the creation is stored once,
// and the next synchronisations of A recognise it rather than send it again.
TEST_F(TwoDevicesOverHttp, ACreationWhoseAnswerWasDroppedIsStoredOnce) {
    ASSERT_EQ(server.postHook("personal/drop-next-answer", R"({"endpoint":"update-perso-vault-events"})"), 204);
    EXPECT_EQ(failureClass(onA->elements().createIban("Savings", "FR76", "BIC", "Me")), "HttpTransportException");
    runTask(onA->synchro().launchDeviceSynchro());
    runTask(onA->synchro().launchDeviceSynchroThenRefreshState());
    runTask(onB->synchro().launchDeviceSynchroThenRefreshState());

    std::vector<KelvaroEvent> onALog, onBLog;
    for (const auto& [index, event] : onA->rawContent()->eventList) onALog.push_back(event);
    for (const auto& [index, event] : onB->rawContent()->eventList) onBLog.push_back(event);
    EXPECT_EQ(onALog, onBLog);
    EXPECT_EQ(
        std::count_if(onBLog.begin(), onBLog.end(),
                      [](const KelvaroEvent& e) { return std::holds_alternative<IbanCreationEvent>(e.variant()); }),
        1);
    for (const auto& vault : {onA, onB}) EXPECT_EQ(vault->unlockedState()->ibans.size(), 1u);
}

// A's vault file cannot be written when it adds an account: the development server has it and B
// shows it, A shows that it is not saved on this computer, and A's timer saves it once it can.
TEST_F(TwoDevicesOverHttp, AnAccountSentButNotSavedHereIsSavedByTheTimerOnceItCan) {
    a->vaultFiles->failWrites = 2;  // the synchronisation's save and its error path's
    EXPECT_EQ(
        failureClass(onA->elements().createInternetAccount("Mail", "me", "pw", std::nullopt, {}, std::nullopt, "0_0")),
        "std: disk full");
    EXPECT_TRUE(a->env->indicators->vaultSaveFailing().value());
    EXPECT_EQ(a->env->indicators->synchronizationState().value(), SyncState::notSaved);
    EXPECT_FALSE(b->env->indicators->vaultSaveFailing().value());  // B's file is not behind
    runTask(onB->synchro().launchDeviceSynchroThenRefreshState());
    ASSERT_EQ(onB->unlockedState()->internetAccounts.size(), 1u);

    network.timers->advance(std::chrono::seconds(30));
    ASSERT_TRUE(spinUntil([&] { return !a->env->indicators->vaultSaveFailing().value(); }));
    a->restart();
    auto reopened = a->vault(onA->publicDescription().index);
    runTask(reopened->password().authWithoutPassword());
    ASSERT_EQ(reopened->unlockedState()->internetAccounts.size(), 1u);
    EXPECT_EQ(reopened->unlockedState()->internetAccounts[0]->name, "Mail");
}

// A queue larger than one request may carry (the development server refuses a request body over
// 16 MiB, as the servers do) goes up in parts; the other device receives every event once.
TEST(PersoSynchroOverHttp, AQueueLargerThanOneRequestGoesUpInPartsAndArrivesWhole) {
    DevServerProcess server;
    ASSERT_TRUE(server.start());
    SimulatedNetwork network;
    network.persoServerBaseUrl = persoServerBaseUrlFor(server.origin());
    LoopbackHttpCompanion companion;
    SimulatedDevice a(network), b(network);

    auto onA = a.createVault("Perso");
    runTask(onA->synchro().launchDeviceSynchro());
    // 70 accounts whose passwords hold 250,000 characters each: about 23 MB once encrypted.
    constexpr int kAccounts = 70;
    for (int i = 0; i < kAccounts; ++i)
        onA->mutableRawContent().eventQueue.push_back(
            accountCreation(QStringLiteral("1_%1").arg(i), QString(250000, QLatin1Char('a' + i % 26))));
    runTask(onA->synchro().launchDeviceSynchroThenRefreshState());
    EXPECT_TRUE(onA->rawContent()->eventQueue.empty());
    EXPECT_EQ(onA->unlockedState()->internetAccounts.size(), std::size_t(kAccounts));

    auto onB = b.createVault("Perso");
    onB->mutableRawContent().metadata = onA->rawContent()->metadata;
    onB->mutableRawContent().metadata.currentDeviceIndex = 2;
    onB->mutableRawContent().eventQueue.clear();
    runTask(onB->synchro().launchDeviceSynchroThenRefreshState());
    std::vector<KelvaroEvent> onALog, onBLog;
    for (const auto& [index, event] : onA->rawContent()->eventList) onALog.push_back(event);
    for (const auto& [index, event] : onB->rawContent()->eventList) onBLog.push_back(event);
    EXPECT_EQ(onALog, onBLog);
    ASSERT_EQ(onB->unlockedState()->internetAccounts.size(), std::size_t(kAccounts));
    for (const auto& account : onB->unlockedState()->internetAccounts) EXPECT_EQ(account->password.size(), 250000);
}
