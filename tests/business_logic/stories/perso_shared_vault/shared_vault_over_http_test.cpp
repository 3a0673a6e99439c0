// Two users share a folder through the development server program over loopback HTTP.
#include "../../platform_and_web_services/perso_api/dev_server_process.h"
#include "../../platform_and_web_services/perso_api/loopback_http_companion.h"
#include "business_logic/platform_and_web_services/perso_api/perso_server_url.h"
#include "business_logic/stories/perso_shared_vault/shared_vault_test_support.h"

#include <optional>

using namespace kelvaro;
using namespace kelvaro::testing;

// X shares the folder "Work", holding the account "Mail", with the contact Y, over the
// development server.
struct SharedVaultOverHttp : ::testing::Test {
    // Members are destroyed in reverse order, so the server process declared first outlives the
    // devices and vaults that talk to it.
    DevServerProcess server;
    SimulatedNetwork network;
    // Held as optionals because they can only be built inside SetUp(), once the server has started
    // and its address is known.
    std::optional<LoopbackHttpCompanion> companion;
    std::optional<SimulatedDevice> deviceX, deviceY;
    std::shared_ptr<PersoVaultOrchestrator> x, y;
    QString xShared;

    void SetUp() override {
        ASSERT_TRUE(server.start());
        // The address must be in place before the devices are created from this network, and the
        // transport must be replaced before the first request.
        network.persoServerBaseUrl = persoServerBaseUrlFor(server.origin());
        companion.emplace();  // replaces the in-memory transport for this test
        deviceX.emplace(network);
        deviceY.emplace(network);
        x = deviceX->createVault("Xavier");
        y = deviceY->createVault("Yvonne");
        runTask(x->synchro().launchDeviceSynchro());
        runTask(y->synchro().launchDeviceSynchro());
        const auto [relationshipId, contactKey] = befriend(*deviceX, *x, *deviceY, *y);

        runTask(x->folders().createFolder("Work", "0_0"));
        const QString folder = x->unlockedState()->folders.front()->id;
        runTask(x->elements().createInternetAccount("Mail", "me", "pw", std::nullopt, {}, std::nullopt, folder));
        runTask(x->events().makeFolderShared(folder, "Work", "Xavier", "0_0"));
        xShared = x->sharing().sharedVaultOrchestrators.back().first;
        EXPECT_TRUE(runTask(x->sharing().inviteConfirmedTrustedContactToShareVault(xShared + "/0_0", relationshipId)));
        acceptSharedVaults(*deviceY, *y, relationshipId, contactKey);
        EXPECT_TRUE(runTask(y->synchro().launchFullSynchro()).empty());
    }
    // Each user knows the shared vault under an element id of their own vault, so the logs are
    // compared by looking up xShared for X and this id for Y.
    QString yShared() const { return y->sharing().sharedVaultOrchestrators.back().first; }
};

TEST_F(SharedVaultOverHttp, AContactSeesTheSharedFolderAndItsEdits) {
    ASSERT_EQ(y->unlockedState()->internetAccounts.size(), 1u);
    const QString yAccount = y->unlockedState()->internetAccounts.front()->id;
    // Y was added second and so has index 2. Y starts as a reader, and must be made owner and then
    // synchronise to receive that event before the rename below.
    runTask(x->sharing().addRecipientOwnershipOnSharedVault(xShared + "/0_0", 2));
    EXPECT_TRUE(runTask(y->synchro().launchFullSynchro()).empty());
    runTask(y->elements().editInternetAccountName(yAccount, "Team mail"));
    // Y uploads the rename first, then X fetches it; in the reverse order X would still show
    // "Mail".
    EXPECT_TRUE(runTask(y->synchro().launchFullSynchro()).empty());
    EXPECT_TRUE(runTask(x->synchro().launchFullSynchro()).empty());
    ASSERT_EQ(x->unlockedState()->internetAccounts.size(), 1u);
    EXPECT_EQ(x->unlockedState()->internetAccounts.front()->name, "Team mail");
    // Both hold the same log of the shared vault.
    EXPECT_EQ(x->sharing()._allSharedVaultEvents(xShared), y->sharing()._allSharedVaultEvents(yShared()));
}

// The development server stores an account of the shared folder and drops its answer: it is
// stored once, and the contact shows it once.
TEST_F(SharedVaultOverHttp, ASharedCreationWhoseAnswerWasDroppedIsStoredOnce) {
    ASSERT_EQ(server.postHook("personal/drop-next-answer", R"({"endpoint":"update-shared-vault-events"})"), 204);
    EXPECT_EQ(failureClass(x->elements().createInternetAccount("Bank", "me", "pw", std::nullopt, {}, std::nullopt,
                                                               xShared + "/0_0")),
              "HttpTransportException");
    // Without an answer, X cannot know that the event was stored, so it is still queued. The first
    // pass must recognise it among the fetched events and drop the queued copy; the second must
    // not bring it back.
    EXPECT_TRUE(runTask(x->synchro().launchFullSynchro()).empty());
    EXPECT_TRUE(runTask(x->synchro().launchFullSynchro()).empty());
    EXPECT_TRUE(runTask(y->synchro().launchFullSynchro()).empty());

    EXPECT_EQ(x->sharing()._allSharedVaultEvents(xShared), y->sharing()._allSharedVaultEvents(yShared()));
    for (const auto& vault : {x, y}) {
        QStringList names;
        for (const auto& account : vault->unlockedState()->internetAccounts) names << account->name;
        // Sorting leaves the order of accounts out of the check, while an account stored twice
        // would still show up as a third name.
        names.sort();
        EXPECT_EQ(names, (QStringList{"Bank", "Mail"}));
    }
}
