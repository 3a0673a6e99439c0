// A pro vault's configuration refreshed from its server: moves of the server followed only
// to registered, safe addresses and within a bounded chain, and only then written; changes of
// the company's configuration; the device's description reported once per change; a device
// the server deleted takes its vault off this device.
#include "business_logic/stories/pro_vault/setup/pro_config_methods.h"
#include "pro_setup_test_support.h"

#include "../engine_test_support.h"

#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/persistors/raw_vault_list_persistor.h"

namespace kelvaro::testing {
namespace {

class ProConfigRefreshTest : public ::testing::Test {
protected:
    ProNetwork net;
    ProDevice laptop{net, QStringLiteral("laptop")};
    std::shared_ptr<ProVaultOrchestrator> vault;

    // The vault is created here and not in a member initialiser, so that the server's address is
    // registered before the user is set up.
    void SetUp() override {
        net.network.personalServer->registerProServer(kProUrl);
        vault = laptop.setUpNewUser(kAlice);
    }

    // The server URL of the vault in the list file, as the next start reads it.
    QString storedUrl() {
        // Reads the file and not the list in memory, so a change that was never written is
        // noticed. The tests keep one pro vault, hence at(0), which throws if the list is empty.
        const auto list = runTask(laptop.device.env->vaultListPersistor->read());
        return list.proVaultList.at(0).serverUrl;
    }

    // The refresh stories report a failure instead of throwing it, so the tests read success as an
    // empty list here.
    std::vector<QString> reportedStories() const {
        std::vector<QString> stories;
        for (const auto& report : laptop.device.reporter->reports) stories.push_back(report.storyName);
        return stories;
    }
};

TEST_F(ProConfigRefreshTest, AChainOfTwoMovesIsFollowedWrittenAndUsed) {
    const QString final = QStringLiteral("https://pro3.test");
    chainOfMoves(net, {QStringLiteral("https://pro2.test"), final});
    runTask(subStoryUpdateProVaultConfig(vault));
    EXPECT_TRUE(reportedStories().empty());
    EXPECT_EQ(vault->publicDescription().serverUrl, final);
    // The test never sets this name itself: it arrives with the moves, which shows that the
    // configuration is taken over together with the address.
    EXPECT_EQ(vault->publicDescription().config.bankName, QStringLiteral("Moved Company"));
    // The API object has its own description; if it kept the old address, later requests would
    // still go to the former server.
    EXPECT_EQ(vault->proApi()->description().serverUrl, final);
    EXPECT_EQ(storedUrl(), final);

    // The next start opens the vault through the new address.
    runTask(vault->lock());
    laptop.restart();
    // The index is read from the old orchestrator before the assignment replaces it with the one
    // created after the restart.
    vault = laptop.vault(vault->publicDescription().index);
    EXPECT_EQ(vault->publicDescription().serverUrl, final);
    EXPECT_TRUE(laptop.unlockOnline(vault).empty());
    EXPECT_TRUE(vault->isUnlocked());
}

TEST_F(ProConfigRefreshTest, RefusedMovesLeaveTheVaultWhereItWas) {
    struct Case {
        const char* name;
        std::vector<QString> chain;
        QStringList unregistered;
    };
    // One move more than the limit: hop1 to hop6 is refused, while step1 to step5 below is the
    // longest chain that is still followed.
    std::vector<QString> six;
    for (int i = 1; i <= 6; ++i) six.push_back(QStringLiteral("https://hop%1.test").arg(i));
    std::vector<QString> five;
    for (int i = 1; i <= 5; ++i) five.push_back(QStringLiteral("https://step%1.test").arg(i));
    // In the third case the first hop alone would be acceptable. The vault must still not stop at
    // pro2.test, because one refused hop discards the whole chain and nothing of it is kept.
    const std::vector<Case> cases{
        {"six moves", six, {}},
        {"a move to an unregistered server",
         {QStringLiteral("https://rogue.test")},
         {QStringLiteral("https://rogue.test")}},
        {"registered, then unregistered",
         {QStringLiteral("https://pro2.test"), QStringLiteral("https://rogue2.test")},
         {QStringLiteral("https://rogue2.test")}},
        {"a move to plain http", {QStringLiteral("http://plain.test")}, {}},
    };
    // Taken once before the loop: no case may change the configuration, so the same snapshot
    // serves every round.
    const ProVaultConfig config = vault->publicDescription().config;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied in each round, so that the single report expected below belongs to this case and
        // not to an earlier one.
        laptop.device.reporter->reports.clear();
        chainOfMoves(net, c.chain, c.unregistered);
        runTask(subStoryUpdateProVaultConfig(vault));
        // A refusal has to leave three places untouched: the vault's description, the API's
        // address and the list file.
        EXPECT_EQ(vault->publicDescription().serverUrl, kProUrl);
        EXPECT_EQ(vault->proApi()->description().serverUrl, kProUrl);
        EXPECT_EQ(storedUrl(), kProUrl);
        EXPECT_EQ(vault->publicDescription().config, config);
        EXPECT_EQ(reportedStories(), std::vector<QString>{QStringLiteral("subStoryUpdateProVaultConfig")});
    }

    // Five moves are still followed.
    laptop.device.reporter->reports.clear();
    // This runs last because it succeeds and moves the vault away from kProUrl, which the refused
    // cases need as their starting point.
    chainOfMoves(net, five);
    runTask(subStoryUpdateProVaultConfig(vault));
    EXPECT_TRUE(reportedStories().empty());
    EXPECT_EQ(storedUrl(), five.back());
}

TEST_F(ProConfigRefreshTest, ConfigurationChangesAreWrittenAndTheSameAddressIsNoMove) {
    // The same address written differently is no move; nothing changes, nothing is written.
    net.server->settings.newUrl = kProUrl + QStringLiteral("/");
    // Address and configuration are judged apart: the new name is taken over although the address
    // does not count as a move.
    net.server->settings.bankName = QStringLiteral("Renamed Company");
    runTask(subStoryUpdateProVaultConfig(vault));
    // The stored address keeps its old spelling, without the trailing slash the server sent.
    EXPECT_EQ(storedUrl(), kProUrl);
    EXPECT_EQ(vault->publicDescription().config.bankName, QStringLiteral("Renamed Company"));
    EXPECT_TRUE(reportedStories().empty());

    net.server->settings.newUrl = QString();  // empty: no move either
    net.server->settings.preventUpdatePopup = true;
    runTask(subStoryUpdateProVaultConfig(vault));
    EXPECT_EQ(vault->publicDescription().config.preventUpdatePopup, std::optional<bool>(true));
    EXPECT_EQ(storedUrl(), kProUrl);
    // Read back from the file, since the check on the vault's own description would also pass if
    // the change lived only in memory.
    const auto list = runTask(laptop.device.env->vaultListPersistor->read());
    EXPECT_EQ(list.proVaultList.at(0).config.preventUpdatePopup, std::optional<bool>(true));
}

TEST_F(ProConfigRefreshTest, TheDeviceDescriptionIsSentOncePerChange) {
    auto& env = *laptop.device.env;
    env.deviceMetadata = scriptedMetadata(env.reporter, QStringLiteral("Laptop"));
    // The reports the server accepted: the requests that carry the signed challenge.
    const auto sent = [this] {
        int count = 0;
        // Each request adds 0 or 1. The contains check comes before at, which throws for a missing
        // key, and is_string leaves out requests whose challenge response is null.
        for (const auto& request : net.server->requests())
            count += request.endpoint == QLatin1String("update-device-metadata") &&
                     request.body.contains("deviceChallengeResponse") &&
                     request.body.at("deviceChallengeResponse").is_string();
        return count;
    };
    // Setting up the user may already have sent reports, so the test counts from here: start + 1
    // after the first sync, the same after the repeat, start + 2 after the renaming.
    const int start = sent();
    runTask(subStorySyncProVaultDeviceMetadata(vault));
    EXPECT_EQ(sent(), start + 1);
    // What was sent is also recorded in the vault list, so the repeated sync below can find the
    // description unchanged and send nothing.
    EXPECT_EQ(env.vaultListOrchestrator->rawVaultList().proVaultList.at(0).deviceMetadata->deviceName, QStringLiteral("Laptop"));
    runTask(subStorySyncProVaultDeviceMetadata(vault));
    EXPECT_EQ(sent(), start + 1);

    env.deviceMetadata = scriptedMetadata(env.reporter, QStringLiteral("Renamed laptop"));
    runTask(subStorySyncProVaultDeviceMetadata(vault));
    EXPECT_EQ(sent(), start + 2);
    const auto list = runTask(env.vaultListPersistor->read());
    EXPECT_EQ(list.proVaultList.at(0).deviceMetadata->deviceName, QStringLiteral("Renamed laptop"));
    EXPECT_TRUE(reportedStories().empty());
}

TEST_F(ProConfigRefreshTest, ADeletedDeviceLosesItsVaultAndItsFilesWithoutAReport) {
    auto& env = *laptop.device.env;
    const std::int64_t index = vault->publicDescription().index;
    // The vault is locked first, so the removal is shown to work without an open vault.
    runTask(vault->lock());
    // Without this check the matching one at the end could pass simply because no file was ever
    // there. The added dot closes the stem, so a longer stem with the same beginning does not
    // match.
    ASSERT_TRUE(env.files->hasFileStartingWith(vaultFileStem(index) + QLatin1Char('.')));
    net.server->revokeDevice(QStringLiteral("laptop"));
    // Gives the sync a description to send; the device learns of its deletion from the server
    // while reporting it.
    env.deviceMetadata = scriptedMetadata(env.reporter, QStringLiteral("Laptop"));
    runTask(subStorySyncProVaultDeviceMetadata(vault));
    EXPECT_TRUE(env.vaultListOrchestrator->rawVaultList().proVaultList.empty());
    // The list has let go of the orchestrator, even though the test's own pointer still keeps the
    // object alive.
    EXPECT_EQ(env.vaultListOrchestrator->proVault(index), nullptr);
    EXPECT_FALSE(env.files->hasFileStartingWith(vaultFileStem(index) + QLatin1Char('.')));
    // Being deleted is an expected outcome, so it leaves a line in the log but no failure report.
    EXPECT_TRUE(laptop.device.reporter->logs.contains(QStringLiteral("Device revoked, deleting")));
    EXPECT_TRUE(reportedStories().empty());
}

}  // namespace
}  // namespace kelvaro::testing
