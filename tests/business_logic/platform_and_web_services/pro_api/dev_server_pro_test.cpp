// The development server program hosts a company pro server with a user ready to set up a
// device: the whole set-up runs over loopback HTTP, the "mailed" code read from its output.
#include "pro_api_test_support.h"

#include "business_logic/platform_and_web_services/perso_api/dev_server_process.h"
#include "business_logic/platform_and_web_services/perso_api/loopback_http_companion.h"
#include "support/run_task.h"

#include <QTcpSocket>
#include <QTest>

namespace kelvaro::testing {
namespace {

// Runs the whole life of a new device in the order the server needs: request access, confirm the
// mailed code, sign the challenge, upload a first vault, then authenticate with the password and
// read the vault back.
TEST(DevServerTest, ADeviceOfTheCompanyUserIsSetUpAndOpensTheVaultAgain) {
    DevServerProcess server;
    ASSERT_TRUE(server.start());
    LoopbackHttpCompanion companion;
    ScopedRecordingReporter reporter;
    auto keys = std::make_shared<DeviceKeys>();
    // Stored under 1, the same number that proDescription gets below, so that the client finds the
    // pair when it has to sign.
    keys->pairs[1] = KelvaroCryptographyV2::generateSigningKeyPair();
    const auto api = KelvaroProApi::create(proDescription(1, "dev-device", server.companyUser(), server.proUrl()),
                                           testDependencies(keys, reporter.reporter));

    EXPECT_EQ(runTaskRethrowing(KelvaroProApi::getProConfig(server.proUrl(), reporter.reporter)).bankName,
              "Dev Company");
    EXPECT_EQ(runTaskRethrowing(
                  api->requestDeviceAccess("Laptop", keys->pairs[1].publicKey, "PC", InstallType::msi, "Debian 12")),
              DeviceAccessRequestResult::mailSent);
    // The address is escaped because its dots would otherwise match any character. The one capture
    // group is the code that checkDevice needs.
    const auto mail =
        server.awaitLine(QRegularExpression("^mail to " + QRegularExpression::escape(server.companyUser()) +
                                            ": validation code for device dev-device: (\\S+)$"));
    ASSERT_TRUE(mail);
    runTaskRethrowing(api->checkDevice(mail->captured(1)));

    const auto challenges = runTaskRethrowing(api->getAuthenticationChallenges());
    const auto* first = std::get_if<DeviceChallenge>(&challenges);
    // With no vault uploaded yet the server can only challenge the device. A challenge that also
    // covers a password would make get_if return null.
    ASSERT_TRUE(first);
    KelvaroCryptographyV2 crypto{fastCryptography()};
    // Encrypted with the password that is held below for the renewal, so both literals have to
    // change together.
    const QString vault = runTaskRethrowing(crypto.encryptWithPassword("{}", "dev password", true));
    runTaskRethrowing(api->addProVaultData(
        KelvaroCryptographyV2::signWithPrivateKey(first->deviceChallenge, keys->pairs[1].privateKey), vault,
        KelvaroCryptographyV2::generateEncryptionKeyPair().publicKey));

    api->setMasterPassword("dev password");
    // Passes only if the server now sends a password challenge too, since fullReauth throws on a
    // device challenge alone. It therefore also shows that the upload was stored.
    runTaskRethrowing(api->fullReauth());
    EXPECT_EQ(runTaskRethrowing(api->getVaultData()).encryptedData, vault);
}

TEST(DevServerTest, ALongPathIsLoggedCutShort) {
    DevServerProcess server;
    ASSERT_TRUE(server.start());
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, quint16(QUrl(server.origin()).port()));
    ASSERT_TRUE(client.waitForConnected(10000));
    // Written on a raw socket so that the request line reaches the server exactly as built, with a
    // path of 5001 characters.
    client.write("GET /" + QByteArray(5000, 'a') + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_TRUE(client.waitForReadyRead(10000));

    const auto line = server.awaitLine(QRegularExpression(R"(^perso GET (\S+) -> \d+$)"));
    ASSERT_TRUE(line);
    // The log keeps 200 characters of the path, the slash and 199 letters, and marks the cut with
    // an ellipsis.
    EXPECT_EQ(line->captured(1), "/" + QString(199, u'a') + "…");
}

}  // namespace
}  // namespace kelvaro::testing
