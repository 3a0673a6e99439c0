// The engine's synchronisation over the program's own HTTP transport (the desktop companion on
// QNetworkAccessManager) against the development server program, with a lost answer on the way.
#include "../business_logic/platform_and_web_services/perso_api/dev_server_process.h"
#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/platform_and_web_services/perso_api/perso_server_url.h"
#include "business_logic/stories/engine_test_support.h"
#include "desktop_transport.h"
#include "server_log.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kelvaro::testing {
namespace {

// How many events of the server's log decrypt to this one.
int copiesOnServer(SimulatedDevice& device, const PersoVaultOrchestrator& vault, const KelvaroEvent& event) {
    const auto log = serverLogOf(device, vault);
    return int(std::count(log.begin(), log.end(), event));
}

TEST(EngineOverDesktopTransport, AnUploadWhoseAnswerIsLostLeavesOneCopyOnTheServer) {
    DevServerProcess server;
    ASSERT_TRUE(server.start());
    SimulatedNetwork network;
    network.persoServerBaseUrl = persoServerBaseUrlFor(server.origin());
    DesktopTransport transport;
    SimulatedDevice a(network), b(network);

    auto onA = a.createVault("Perso");
    runTask(onA->synchro().launchDeviceSynchro());
    auto onB = b.createVault("Perso");
    onB->mutableRawContent().metadata = onA->rawContent()->metadata;
    onB->mutableRawContent().metadata.currentDeviceIndex = 2;
    onB->mutableRawContent().eventQueue.clear();
    runTask(onB->synchro().launchDeviceSynchro());

    // The server stores the upload, then the connection closes before its answer.
    const KelvaroEvent created = accountCreation("1_0", "pw");
    onA->events().addEvent(created);
    ASSERT_EQ(server.postHook("personal/drop-next-answer", R"({"endpoint":"update-perso-vault-events"})"), 204);
    EXPECT_EQ(failureClass(onA->synchro().launchDeviceSynchro()), "HttpTransportException");
    EXPECT_EQ(copiesOnServer(a, *onA, created), 1);

    // The next synchronisation finds its own event on the server and does not send it again.
    runTask(onA->synchro().launchDeviceSynchroThenRefreshState());
    EXPECT_TRUE(onA->rawContent()->eventQueue.empty());
    EXPECT_EQ(copiesOnServer(a, *onA, created), 1);
    runTask(onB->synchro().launchDeviceSynchroThenRefreshState());
    for (const auto& vault : {onA, onB}) {
        ASSERT_EQ(vault->unlockedState()->internetAccounts.size(), 1u);
        EXPECT_EQ(vault->unlockedState()->internetAccounts[0]->id, "1_0");
    }
}

}  // namespace
}  // namespace kelvaro::testing
