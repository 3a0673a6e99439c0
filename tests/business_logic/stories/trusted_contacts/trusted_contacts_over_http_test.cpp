// Two people become contacts and hand a data backup back through the development server
// program over loopback HTTP.
#include "../../platform_and_web_services/perso_api/dev_server_process.h"
#include "../../platform_and_web_services/perso_api/loopback_http_companion.h"
#include "business_logic/platform_and_web_services/perso_api/perso_server_url.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/password_recovery_methods.h"
#include "business_logic/stories/trusted_contacts/contact_test_support.h"

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;

// Two vaults and a third device share one simulated network whose base URL points at the real
// server process, so the backup travels from x to y and on to fresh.
TEST(TrustedContactsOverHttp, ContactsAndADataBackupHandedBackThroughTheDevelopmentServer) {
    DevServerProcess server;
    ASSERT_TRUE(server.start());
    SimulatedNetwork network;
    // The origin can be asked for only once the server has started, and the devices are built on
    // the network after this is set.
    network.persoServerBaseUrl = persoServerBaseUrlFor(server.origin());
    LoopbackHttpCompanion companion;
    SimulatedDevice x(network), y(network), fresh(network);

    auto onX = x.createVault("Perso", QStringLiteral("secret"));
    // This single account is what the last check counts after the restore.
    onX->mutableRawContent().eventQueue.push_back(accountCreation("1_0", "pw"));
    auto onY = y.createVault("Perso");
    const QString relationship = makeContacts(onX, onY);
    EXPECT_EQ(onX->contacts().trustedContacts().front().serverId, syncIdOf(onY));
    runTask(onX->dataBackups().initDataBackupWithTrustedContact(relationship));
    // The backup x has just made reaches y through this synchronisation, which raises
    // iHaveHisDataBackup on y's side of the relationship.
    const auto errors = runTask(onY->synchro().launchFullSynchro());
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(onY->unlockedState()->trustedContacts.front().iHaveHisDataBackup);

    const auto code = runTask(onY->dataBackups().sendContactDataBackupToRestore(relationship));
    const QString text =
        runTask(readOneTimeTransfer(fresh.env, code.physicalTransferCodes, PhysicalDataTransferType::dataRecovery));
    const auto handedBack = DataBackupToRestore::fromJson(json::asObject(json::parse(text.toStdString())));
    // The backup opens with x's own password: y passes it on without supplying one, and fresh
    // needs both it and the transfer codes.
    const auto secrets = runTask(openDataBackupWithPassword(handedBack, QStringLiteral("secret"), fresh.reporter));
    ASSERT_TRUE(secrets.has_value());
    auto restored = restoreOn(fresh, handedBack.contactSyncID, *secrets, QStringLiteral("secret"));
    ASSERT_EQ(restored->unlockedState()->internetAccounts.size(), 1u);
}
