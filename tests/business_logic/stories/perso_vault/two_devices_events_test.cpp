#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/perso_event_test_support.h"

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// One vault on two devices (the same metadata, each its own device index). The server's part
// is played by hand: A's queued events get the next indexes in both event lists.
struct TwoDevices : ::testing::Test {
    SimulatedNetwork network;
    SimulatedDevice deviceA{network};
    SimulatedDevice deviceB{network};
    std::shared_ptr<PersoVaultOrchestrator> a = deviceA.createVault("Perso");
    std::shared_ptr<PersoVaultOrchestrator> b = deviceB.createVault("Perso");
    std::shared_ptr<FakePartner> partner = std::make_shared<FakePartner>(kPartnerUrl);

    void SetUp() override {
        network.transport.registerServer(QUrl(kPartnerUrl), partner);
        kelvaro::testing::runTask(a->synchro().launchDeviceSynchro(nullptr));  // registers A's vault on the server
        PersoVaultMetadata metadata = a->rawContent()->metadata;
        metadata.currentDeviceIndex = 2;
        b->mutableRawContent().metadata = metadata;
        b->mutableRawContent().eventQueue.clear();
        handOver();
    }

    // A's events reach the server (each operation synchronises) and then B; returns B's tree,
    // which must be A's.
    QStringList handOver() {
        kelvaro::testing::runTask(a->synchro().launchDeviceSynchro(nullptr));
        kelvaro::testing::runTask(b->synchro().launchDeviceSynchroThenRefreshState(nullptr));
        a->publisher()._rebuildFullState();
        const QStringList seenByB = treeOf(*b->unlockedState());
        EXPECT_EQ(seenByB, treeOf(*a->unlockedState()));
        return seenByB;
    }
};

}  // namespace

TEST_F(TwoDevices, TheOtherDeviceFoldsTheSameTreeAfterEachOperation) {
    const QString shopUser = partner->addAccount("shop-pw", {});
    const QString clubUser = partner->addAccount("club-pw", {});

    runTask(a->folders().createFolder("Work", "0_0"));
    runTask(a->folders().createFolder("Home", "0_0"));
    runTask(a->elements().createInternetAccount("Mail", "me", "pw", std::nullopt, {"https://mail.test"}, std::nullopt,
                                                "1_0"));
    runTask(a->elements().createConnectorAccount("Shop", kPartnerUrl, shopUser, "shop-pw", {}));
    runTask(a->elements().createConnectorAccount("Club", kPartnerUrl, clubUser, "club-pw", {}));
    EXPECT_EQ(handOver(), (QStringList{"account 1_2 Mail 1_0", "connector 1_3 Shop 0_0", "connector 1_4 Club 0_0",
                                       "folder 1_0 Work 0_0", "folder 1_1 Home 0_0"}));

    runTask(a->elements().moveInternetAccount("1_2", "1_1", true));
    runTask(a->elements().moveConnectorAccount("1_3", "1_1", true));
    runTask(a->elements().moveConnectorAccount("1_4", "1_0", true));
    EXPECT_EQ(handOver(), (QStringList{"account 1_2 Mail 1_1", "connector 1_3 Shop 1_1", "connector 1_4 Club 1_0",
                                       "folder 1_0 Work 0_0", "folder 1_1 Home 0_0"}));

    runTask(a->folders().editFolderName("1_1", "House"));
    runTask(a->folders().moveFolder("1_0", "1_1", true, true));
    EXPECT_EQ(handOver(), (QStringList{"account 1_2 Mail 1_1", "connector 1_3 Shop 1_1", "connector 1_4 Club 1_0",
                                       "folder 1_0 Work 1_1", "folder 1_1 House 0_0"}));
    EXPECT_EQ(partnerDeletionRequests(network), 0);

    EXPECT_TRUE(runTask(a->events().deleteFolderKeepingRefused("1_1", true, true)).empty());
    EXPECT_EQ(handOver(), QStringList());
    // One request per deleted connector account, none for the moves before.
    EXPECT_EQ(partnerDeletionRequests(network), 2);
    EXPECT_EQ(partner->accountCount(), 0);
}
