// Uploads over the program's own HTTP transport through a slow uplink (1 Mbit/s, the slowest the
// requests are sized for) to the development server program. Time runs 8 times faster than on a
// real link: the link passes 8 times as many bytes a second and the transport's 30 s time-out
// lasts 3.75 s, so each request keeps its real proportions. (16 times left the server, a debug
// build on a loaded machine, too little of the time-out to store a request of megabytes.)
#include "../business_logic/platform_and_web_services/perso_api/dev_server_process.h"
#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/platform_and_web_services/perso_api/perso_server_url.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "desktop_transport.h"
#include "server_log.h"
#include "support/simulated_device.h"
#include "throttled_tcp_proxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace kelvaro::testing {
namespace {

constexpr int kTimeScale = 8;
constexpr qint64 kUplinkBytesPerSecond = 125'000;  // 1 Mbit/s
constexpr qint64 kRequestTimeOutSeconds = 30;

// Two devices of one vault whose requests all go through the slow link.
struct OverASlowLink : ::testing::Test {
    DevServerProcess server;
    std::optional<ThrottledTcpProxy> link;
    SimulatedNetwork network;
    std::optional<DesktopTransport> transport;
    std::optional<SimulatedDevice> a, b;
    std::shared_ptr<PersoVaultOrchestrator> onA, onB;

    void SetUp() override {
        ASSERT_TRUE(server.start());
        link.emplace(quint16(QUrl(server.origin()).port()), kUplinkBytesPerSecond * kTimeScale);
        network.persoServerBaseUrl = persoServerBaseUrlFor(link->origin());
        transport.emplace(std::make_shared<ScaledTimerFactory>(kTimeScale));
        a.emplace(network);
        b.emplace(network);
        onA = a->createVault("Perso");
        runTask(onA->synchro().launchDeviceSynchro());
        onB = b->createVault("Perso");
        onB->mutableRawContent().metadata = onA->rawContent()->metadata;
        onB->mutableRawContent().metadata.currentDeviceIndex = 2;
        onB->mutableRawContent().eventQueue.clear();
        link->requests.clear();
    }

    // What the link passes within one request's time-out.
    static qint64 bytesWithinATimeOut() { return kUplinkBytesPerSecond * kRequestTimeOutSeconds; }
};

KelvaroEvent accountWithNote(int number, QString note) {
    InternetAccountCreationEvent event = std::get<InternetAccountCreationEvent>(
        accountCreation(QStringLiteral("1_%1").arg(number), QStringLiteral("pw")).variant());
    event.note = std::move(note);
    return event;
}

// 40 notes of 200,000 characters are 10.7 MB once encrypted: sent as one or two large requests,
// each would outlast its time-out on this link and be sent again, cut at the same place, for ever.
TEST_F(OverASlowLink, AnImportOfLongNotesGoesUpInRequestsThatEachPassWithinTheTimeOut) {
    constexpr int kNotes = 40;
    for (int i = 0; i < kNotes; ++i)
        onA->mutableRawContent().eventQueue.push_back(
            accountWithNote(i, QString(200'000, QLatin1Char(char('a' + i % 26)))));
    runTask(onA->synchro().launchDeviceSynchroThenRefreshState());
    EXPECT_TRUE(onA->rawContent()->eventQueue.empty());

    ASSERT_FALSE(link->requests.empty());
    for (const auto& request : link->requests) EXPECT_LE(request.bytes, bytesWithinATimeOut());

    runTask(onB->synchro().launchDeviceSynchroThenRefreshState());
    EXPECT_EQ(logOf(*onA), logOf(*onB));
    EXPECT_EQ(copiesIn(serverLogOf(*a, *onA)), 0);
    ASSERT_EQ(onB->unlockedState()->internetAccounts.size(), std::size_t(kNotes));
    for (const auto& account : onB->unlockedState()->internetAccounts)
        EXPECT_EQ(account->note.value_or(QString()).size(), 200'000);
}

// One account whose five values are at the longest a value may be, in characters of three bytes:
// 5.2 MB once encrypted, larger than a part, so it goes alone, and takes longer than the time-out
// on this link. It goes through because the bytes keep moving, and is stored once.
TEST_F(OverASlowLink, AChangeLargerThanARequestPartGoesAloneAndPassesWhileItsBytesMove) {
    const QString longest(262'144, QChar(0x20AC));
    InternetAccountCreationEvent account =
        std::get<InternetAccountCreationEvent>(accountWithNote(0, longest).variant());
    account.name = account.login = account.pwd = longest;
    account.urls = QStringList{longest};
    onA->mutableRawContent().eventQueue.push_back(account);
    onA->mutableRawContent().eventQueue.push_back(accountCreation(QStringLiteral("1_1"), QStringLiteral("small")));
    runTask(onA->synchro().launchDeviceSynchroThenRefreshState());
    EXPECT_TRUE(onA->rawContent()->eventQueue.empty());

    const auto largest = std::max_element(link->requests.begin(), link->requests.end(),
                                          [](const auto& x, const auto& y) { return x.bytes < y.bytes; });
    ASSERT_NE(largest, link->requests.end());
    EXPECT_GT(largest->bytes, bytesWithinATimeOut());
    EXPECT_GT(largest->took, std::chrono::seconds(kRequestTimeOutSeconds) / kTimeScale);

    runTask(onB->synchro().launchDeviceSynchroThenRefreshState());
    EXPECT_EQ(logOf(*onA), logOf(*onB));
    EXPECT_EQ(onB->rawContent()->eventList.size(), onA->rawContent()->eventList.size());
    EXPECT_EQ(copiesIn(serverLogOf(*a, *onA)), 0);
    ASSERT_EQ(onB->unlockedState()->internetAccounts.size(), 2u);
}

}  // namespace
}  // namespace kelvaro::testing
