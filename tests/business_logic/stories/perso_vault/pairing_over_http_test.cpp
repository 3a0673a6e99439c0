// A pairing through the development server program over loopback HTTP.
#include "../../platform_and_web_services/perso_api/dev_server_process.h"
#include "../../platform_and_web_services/perso_api/loopback_http_companion.h"
#include "business_logic/platform_and_web_services/perso_api/perso_server_url.h"
#include "business_logic/stories/perso_vault/pairing_test_support.h"

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;

// Takes a password-protected vault from device A to a new device B against a separate server
// process, then sends a change back from B to A. The server has to start first, because the
// network's base URL is built from its origin. The code A generates is kept to the end, where a
// second use must fail.
TEST(PairingOverHttp, ANewDeviceJoinsThroughTheDevelopmentServer) {
    DevServerProcess server;
    ASSERT_TRUE(server.start());
    SimulatedNetwork network;
    network.persoServerBaseUrl = persoServerBaseUrlFor(server.origin());
    LoopbackHttpCompanion companion;  // replaces the in-memory transport for this test
    SimulatedDevice a(network, "laptop"), b(network, "phone");

    auto onA = newVault(a, QStringLiteral("over the wire"));
    runTask(createAccount(onA, "mail"));
    const QString code = runTask(onA->pairing().generateDevicePairingCode()).physicalTransferCodes;
    // The typed password is tried only if the built-in value fails to decrypt the payload.
    auto onB = pairDevice(b, code, QStringLiteral("over the wire"));
    EXPECT_EQ(onB->currentDeviceIndex(), 2);
    EXPECT_EQ(accountNames(*onB), QStringList{"mail"});

    runTask(createAccount(onB, "shop"));
    // Only A synchronises explicitly, so "shop" shows here only if its creation on B already
    // reached the server.
    runTask(onA->synchro().launchDeviceSynchroThenRefreshState());
    EXPECT_EQ(accountNames(*onA), (QStringList{"mail", "shop"}));
    // Read from A's own log: without B's password update there, the helper would return the
    // built-in value.
    EXPECT_EQ(masterPasswordOfDevice(*onA, 2), "over the wire");
    EXPECT_EQ(runTask(onA->devices().getDeviceSyncStatuses()).size(), 2u);
    // The code was used: the server refuses it now.
    EXPECT_THROW(
        runTask(b.env->physicalTransfers->checkPhysicalDataTransferCode(code, PhysicalDataTransferType::devicePairing)),
        PhysicalTransferAlreadyConsumed);
}
