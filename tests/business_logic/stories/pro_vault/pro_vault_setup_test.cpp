// Enrolling devices with a company's pro server end to end on the fake: the access request,
// the administrator's approval or the e-mailed code, the first master password with its
// backup, a second device of the same user, and what a refusal leaves behind.
#include "pro_setup_test_support.h"

#include "../engine_test_support.h"

#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/stories/pro_vault/setup/pro_server_discovery.h"
#include "foundation/exceptions/exceptions.h"

namespace kelvaro::testing {
namespace {

// Takes a device from a bare address to an open pro vault, then separately checks how a pro server
// is found from a link. Set-up is three calls in a fixed order: submitEmail registers the device
// and gives a vault index, validateEmail succeeds once the server accepts the device, and
// firstUnlock creates the vault or opens the one the server already holds. The later calls work on
// that index or on the vault found by it. The search for a server creates no vault; its tests
// compare the callbacks it ends in.
const QString kSecond = QStringLiteral("second device password");

class ProVaultSetupTest : public ::testing::Test {
protected:
    // A new server knows no user. Tests that expect access add one first, and the refusal test
    // counts on there being none.
    ProNetwork net;
    ProConfigResponse config{std::nullopt, QStringLiteral("Fake Company"), false};

    ProSetupSubmitResult submit(ProDevice& device, const QString& email) {
        // The scripted metadata carry this device's own id and have to be in place before the
        // address is submitted.
        device.device.env->deviceMetadata = scriptedMetadata(device.device.env->reporter, device.deviceId);
        return runTask(ProVaultSetup::submitEmail(
            device.device.env, ProVaultConfig{QStringLiteral("Fake Company"), false}, email, kProUrl));
    }
};

TEST_F(ProVaultSetupTest, AdminApprovalThenFirstPasswordAndASecondDeviceOfTheSameUserOpensTheVault) {
    net.server->addUser(kAlice);
    // In this mode the request stays pending until authoriseDevice plays the administrator's part.
    net.server->settings.deviceAccessMode = FakeProServer::DeviceAccessMode::adminApproval;
    ProDevice laptop(net, QStringLiteral("laptop"));
    const auto submitted = submit(laptop, kAlice);
    EXPECT_EQ(submitted.access, DeviceAccessRequestResult::pending);
    auto vault = laptop.vault(submitted.vaultIndex);
    const QString laptopId = vault->publicDescription().deviceId;

    // The list, the key pairs and the orchestrator exist while the device waits.
    EXPECT_EQ(laptop.device.env->vaultListOrchestrator->rawVaultList().proVaultList.size(), 1u);
    EXPECT_TRUE(runTask(laptop.services()->authenticationKeyPairs->get(submitted.vaultIndex)).has_value());
    // Validation fails while approval is missing. failureClass gives the name of the exception's
    // class, so an empty name would mean that nothing was thrown.
    EXPECT_EQ(failureClass(ProVaultSetup::validateEmail(laptop.device.env, submitted.vaultIndex, "x")).empty(), false);

    net.server->authoriseDevice(laptopId);
    // The same code "x" was refused above; only the approval in between changes the outcome, so
    // this mode does not depend on what the code says.
    runTask(ProVaultSetup::validateEmail(laptop.device.env, submitted.vaultIndex, QStringLiteral("x")));
    // The server holds no vault for this user yet, so the password given here becomes the one that
    // opens it.
    EXPECT_TRUE(runTask(ProVaultSetup::firstUnlock(vault, kMasterPassword)).empty());
    ASSERT_TRUE(vault->isUnlocked());
    // The server holds the vault under the first password, and this device's backup of it.
    ASSERT_TRUE(serverContent(*net.server, kAlice, kMasterPassword).has_value());
    EXPECT_TRUE(net.server->passwordBackupOf(kAlice, laptopId).has_value());

    ProDevice desktop(net, QStringLiteral("desktop"));
    const auto second = submit(desktop, kAlice);
    // The user is already known and has a vault, yet a new device still needs an approval of its
    // own.
    EXPECT_EQ(second.access, DeviceAccessRequestResult::pending);
    auto other = desktop.vault(second.vaultIndex);
    const QString desktopId = other->publicDescription().deviceId;
    EXPECT_NE(desktopId, laptopId);
    net.server->authoriseDevice(desktopId);
    runTask(ProVaultSetup::validateEmail(desktop.device.env, second.vaultIndex, QStringLiteral("x")));
    // The same call now finds a vault on the server and must open it with its existing password. A
    // vault created afresh would have a new sharing key pair, which the comparison below rules
    // out.
    EXPECT_TRUE(runTask(ProVaultSetup::firstUnlock(other, kMasterPassword)).empty());
    ASSERT_TRUE(other->isUnlocked());
    EXPECT_EQ(other->rawContent().sharingKeyPair, vault->rawContent().sharingKeyPair);
    // The second device put its own backup key into the content and its backup on the server.
    const auto held = serverContent(*net.server, kAlice, kMasterPassword);
    ASSERT_TRUE(held.has_value());
    std::vector<QString> listed;
    for (const auto& entry : held->devicePasswordBackupPublicKeyList) listed.push_back(entry.deviceId);
    // The comparison is ordered: the second device adds its entry after the first and must not
    // replace it.
    EXPECT_EQ(listed, (std::vector<QString>{laptopId, desktopId}));
    EXPECT_TRUE(net.server->passwordBackupOf(kAlice, desktopId).has_value());
    // The backup key listed in the content agrees with the one this device keeps, so the backup
    // can be used with it.
    EXPECT_FALSE(runTask(other->password().hasMismatchedPublicPasswordBackupKey()));
}

TEST_F(ProVaultSetupTest, AMailedCodeConfirmsTheDeviceAndAWrongOneDoesNot) {
    net.server->addUser(kAlice);
    ProDevice laptop(net, QStringLiteral("laptop"));
    const auto submitted = submit(laptop, kAlice);
    // The access mode is left at the fake's default, which answers a request by sending a code.
    EXPECT_EQ(submitted.access, DeviceAccessRequestResult::mailSent);
    const QString deviceId = laptop.vault(submitted.vaultIndex)->publicDescription().deviceId;
    // Read from the server in place of the e-mail.
    const auto code = net.server->validationCodeOf(deviceId);
    ASSERT_TRUE(code.has_value());
    // A wrong code does not use up the request: the right one is accepted afterwards for the same
    // vault index.
    EXPECT_FALSE(failureClass(ProVaultSetup::validateEmail(laptop.device.env, submitted.vaultIndex, "wrong")).empty());
    runTask(ProVaultSetup::validateEmail(laptop.device.env, submitted.vaultIndex, *code));
    EXPECT_EQ(net.server->deviceState(deviceId), FakeProServer::DeviceState::authorized);
}

TEST_F(ProVaultSetupTest, ARefusedAddressLeavesNothingAndAKnownAddressSendsNothing) {
    ProDevice laptop(net, QStringLiteral("laptop"));
    auto& env = *laptop.device.env;
    // No such user on the server.
    env.deviceMetadata = scriptedMetadata(env.reporter, QStringLiteral("laptop"));
    EXPECT_FALSE(failureClass(ProVaultSetup::submitEmail(laptop.device.env, {}, kAlice, kProUrl)).empty());
    // A refusal must leave no trace in any of three places: the saved list, the vault files and
    // the orchestrators in memory.
    EXPECT_TRUE(env.vaultListOrchestrator->rawVaultList().proVaultList.empty());
    EXPECT_FALSE(env.files->hasFileStartingWith(vaultFileStem(0)));
    EXPECT_EQ(env.vaultListOrchestrator->proVault(0), nullptr);

    net.server->addUser(kAlice);
    // Access is granted in the answer to the request itself, so no validation step follows.
    net.server->settings.deviceAccessMode = FakeProServer::DeviceAccessMode::authorizeAtOnce;
    const auto first = submit(laptop, kAlice);
    EXPECT_EQ(first.access, DeviceAccessRequestResult::authorized);
    const int requests = net.server->requestCount(QStringLiteral("request-device-access"));
    // Letter case is ignored when the address is compared with the vaults already on the device.
    // The existing index comes back and the request count does not move.
    const auto again = submit(laptop, QStringLiteral("ALICE@corp.test"));
    EXPECT_TRUE(again.alreadyPresent);
    EXPECT_EQ(again.vaultIndex, first.vaultIndex);
    EXPECT_EQ(net.server->requestCount(QStringLiteral("request-device-access")), requests);
}

}  // namespace
}  // namespace kelvaro::testing

namespace kelvaro::testing {
namespace {

// What a run of the server-finding story called back with.
struct SetupOutcome {
    // A list rather than a flag, so that a second callback in the same run would break the
    // comparison.
    std::vector<std::string> calls;
    // These two stay empty unless the run ends in success.
    std::optional<QString> url;
    std::optional<ProVaultConfig> config;
};

// The callbacks write into a local by reference, which holds because runTask finishes the story
// before the function returns. With preconfigured set, setupUrl is not used.
SetupOutcome findServer(ProNetwork& net, SimulatedDevice& device, const QString& setupUrl, bool preconfigured = false) {
    SetupOutcome outcome;
    CreateProVaultCallbacks callbacks;
    callbacks.onServerNotFound = [&](const ProServerNotFoundException&) { outcome.calls.push_back("notFound"); };
    callbacks.onDnsLookupFailure = [&] { outcome.calls.push_back("dns"); };
    callbacks.onUnregisteredServer = [&] { outcome.calls.push_back("unregistered"); };
    callbacks.onError = [&] { outcome.calls.push_back("error"); };
    callbacks.onNoPreconfiguredUrl = [&] { outcome.calls.push_back("noPreconfiguredUrl"); };
    callbacks.onSuccess = [&](ProVaultConfig config, QString url) {
        outcome.calls.push_back("success");
        outcome.config = config;
        outcome.url = url;
    };
    const auto message = [](const QString& bank) { return bank; };
    if (preconfigured) {
        runTask(storyCreateProVaultWithPreconfig(device.env, message, callbacks));
    } else {
        runTask(storyCreateProVaultWithUrl(device.env, message, setupUrl, callbacks));
    }
    (void)net;
    return outcome;
}

TEST(ProServerDiscoveryTest, EachAnswerOfTheServerOrItsCheckEndsInItsCallback) {
    ProNetwork net;
    SimulatedDevice device(net.network);
    // Only this address is known to the personal server's register. The second host answers as a
    // pro server too, but is missing from that register, which is what ends its run in
    // "unregistered".
    net.network.personalServer->registerProServer(kProUrl);
    net.network.transport.registerServer(QUrl(QStringLiteral("https://unregistered.test")),
                                         std::make_shared<FakeProServerHost>(std::make_shared<FakeProServer>()));

    auto found = findServer(net, device, QStringLiteral("  kelvaro://pro-setup?url=https%3A%2F%2Fpro.test  "));
    EXPECT_EQ(found.calls, std::vector<std::string>{"success"});
    EXPECT_EQ(found.url, kProUrl);
    EXPECT_EQ(found.config->bankName, QStringLiteral("Fake Company"));
    // The "/pro-setup" page of another site is no set-up link: the server it names is not asked.
    const int beforeOtherSite = net.server->requestCount(QStringLiteral("bank-config"));
    // Which failure is called back is left open; the unchanged request count below is the real
    // proof that the named server was not contacted.
    EXPECT_NE(
        findServer(net, device, QStringLiteral("https://elsewhere.test/pro-setup?url=https%3A%2F%2Fpro.test")).calls,
        std::vector<std::string>{"success"});
    EXPECT_EQ(net.server->requestCount(QStringLiteral("bank-config")), beforeOtherSite);

    EXPECT_EQ(findServer(net, device, QStringLiteral("https://unregistered.test")).calls,
              std::vector<std::string>{"unregistered"});
    // Three failures of the same request must stay distinct for the user: a 404 ends in
    // "notFound", a dropped connection in "error" and a failed host lookup in "dns".
    net.network.transport.forceStatus("bank-config", 404);
    EXPECT_EQ(findServer(net, device, kProUrl).calls, std::vector<std::string>{"notFound"});
    net.network.transport.dropConnection("bank-config");
    EXPECT_EQ(findServer(net, device, kProUrl).calls, std::vector<std::string>{"error"});
    net.network.transport.failHostLookup("bank-config");
    EXPECT_EQ(findServer(net, device, kProUrl).calls, std::vector<std::string>{"dns"});

    // A chain of moves: followed to its end within the bound, refused beyond it.
    chainOfMoves(net, {QStringLiteral("https://pro2.test"), QStringLiteral("https://pro3.test")});
    found = findServer(net, device, kProUrl);
    EXPECT_EQ(found.calls, std::vector<std::string>{"success"});
    // Both the address and the company name come from the last server of the chain, so the vault
    // would be set up against the new home and not the one typed in.
    EXPECT_EQ(found.url, QStringLiteral("https://pro3.test"));
    EXPECT_EQ(found.config->bankName, QStringLiteral("Moved Company"));
    std::vector<QString> six;
    // Two moves were within the bound and six are beyond it, which also stops a chain that never
    // ends.
    for (int i = 1; i <= 6; ++i) six.push_back(QStringLiteral("https://hop%1.test").arg(i));
    chainOfMoves(net, six);
    EXPECT_EQ(findServer(net, device, kProUrl).calls, std::vector<std::string>{"error"});

    // No preset: no server is asked.
    const int asked = net.server->requestCount(QStringLiteral("bank-config"));
    EXPECT_EQ(findServer(net, device, {}, true).calls, std::vector<std::string>{"noPreconfiguredUrl"});
    EXPECT_EQ(net.server->requestCount(QStringLiteral("bank-config")), asked);
}

}  // namespace
}  // namespace kelvaro::testing
