// Clients against the fake pro server: devices are authorised, upload, authenticate, share and
// recover a password end to end, and the server refuses what a real one would.
#include "pro_api_test_support.h"

#include "support/fake_clock.h"
#include "support/fake_pro_server.h"

namespace kelvaro::testing {
namespace {

using Kind = ExceptionKind;
using DeviceState = FakeProServer::DeviceState;

const QString kAlice = QStringLiteral("alice@corp.example");
const QString kBob = QStringLiteral("bob@corp.example");
// vaultText encrypts with this password by default, so a client has to be given the same one
// through setMasterPassword before it can unlock a vault uploaded by these tests.
const QString kPassword = QStringLiteral("correct horse battery");

// GoogleTest builds a new fixture for each test, so request counts, failed passwords and the clock
// start afresh. The clients made here reach one shared server through the transport, while the
// tests change settings and read state on that server directly.
class ProApiFakeServerTest : public ::testing::Test {
protected:
    struct Device {
        // The same key store is handed to the client's dependencies and stays reachable from the
        // test, which can therefore swap a key pair behind a client that already exists.
        std::shared_ptr<DeviceKeys> keys = std::make_shared<DeviceKeys>();
        std::int64_t index = 0;
        std::shared_ptr<KelvaroProApi> api;

        // The pair is looked up at call time, so a replaced key takes effect at once. at() throws
        // if no pair is stored under the index.
        QString sign(const QString& challenge) const {
            return KelvaroCryptographyV2::signWithPrivateKey(challenge, keys->pairs.at(index).privateKey);
        }
        const QString& publicKey() const { return keys->pairs.at(index).publicKey; }
    };

    ProApiFakeServerTest() {
        // The host shares ownership of the server with the fixture. Both users are added without
        // vault data, which is why the first device enrolled for either of them has to upload.
        transport.registerServer(QUrl(kServerUrl), std::make_shared<FakeProServerHost>(server));
        server->addUser(kAlice);
        server->addUser(kBob);
    }

    // Prepares the keys and the client but asks for no access. The caller still has to call
    // requestDeviceAccess before the server can authorise the device.
    Device newDevice(std::int64_t index, const QString& deviceId, const QString& email) {
        Device d;
        d.index = index;
        d.keys->pairs[index] = KelvaroCryptographyV2::generateSigningKeyPair();
        d.api =
            KelvaroProApi::create(proDescription(index, deviceId, email), testDependencies(d.keys, reporter.reporter));
        return d;
    }

    QString vaultText(const QString& content, const QString& password = kPassword) {
        return runTaskRethrowing(crypto.encryptWithPassword(content, password, true));
    }

    // An authorised device of the user, with a session; the first device uploads the vault.
    Device enrolled(std::int64_t index, const QString& deviceId, const QString& email) {
        // The mode matters while access is requested, so the test's own choice is put back right
        // after the request and enrolling a helper device does not disturb it.
        const auto previous = server->settings.deviceAccessMode;
        server->settings.deviceAccessMode = FakeProServer::DeviceAccessMode::authorizeAtOnce;
        auto d = newDevice(index, deviceId, email);
        runTaskRethrowing(d.api->requestDeviceAccess("Laptop", d.publicKey(), "PC", InstallType::msi, "Debian 12"));
        server->settings.deviceAccessMode = previous;
        const auto challenges = runTaskRethrowing(d.api->getAuthenticationChallenges());
        // The kind of challenge shows whether the user has a vault. In the revocation test Alice's
        // laptop gets a plain device challenge and uploads, then her desktop finds that vault and
        // has to prove the password as well.
        if (const auto* first = std::get_if<DeviceChallenge>(&challenges)) {
            // The private half of the sharing pair is dropped here, so nothing sealed for this
            // user could be opened. The sharing test gets by with plain marker strings as sealed
            // keys.
            runTaskRethrowing(d.api->addProVaultData(d.sign(first->deviceChallenge), vaultText("{}"),
                                                     KelvaroCryptographyV2::generateEncryptionKeyPair().publicKey));
        } else {
            // This branch gives the client a master password and the upload branch does not, so a
            // test that needs a later unlock sets the password itself.
            d.api->setMasterPassword(kPassword);
            runTaskRethrowing(d.api->fullReauth());
        }
        return d;
    }

    // Declaration order matters: the server is built from the clock and the installation from the
    // transport. Destruction runs in reverse, so the installation is released while its transport
    // still exists.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeProServer> server = std::make_shared<FakeProServer>(clock);
    FakeTransport transport;
    std::unique_ptr<FakeTransport::Installation> installation = transport.install();
    ScopedRecordingReporter reporter;
    KelvaroCryptographyV2 crypto{fastCryptography()};
};

TEST_F(ProApiFakeServerTest, ADeviceIsAuthorisedUploadsAuthenticatesAndMeetsAnOutdatedStamp) {
    auto laptop = newDevice(1, "laptop", kAlice);
    auto& api = *laptop.api;

    EXPECT_EQ(
        runTaskRethrowing(api.requestDeviceAccess("Laptop", laptop.publicKey(), "PC", InstallType::msi, "Debian")),
        DeviceAccessRequestResult::mailSent);
    EXPECT_EQ(failureKind(api.getAuthenticationChallenges()), Kind::PendingAuthorizationException);
    // The wrong code must leave the request open, because the right code is accepted on the next
    // call.
    EXPECT_EQ(failureKind(api.checkDevice("000000x")), Kind::WrongValidationCodeException);
    // Reading the code from the server takes the place of opening the mail.
    runTaskRethrowing(api.checkDevice(*server->validationCodeOf("laptop")));
    EXPECT_EQ(server->deviceState("laptop"), DeviceState::authorized);

    // First set-up: the server holds nothing yet.
    const auto first = runTaskRethrowing(api.getAuthenticationChallenges());
    // std::get throws if the variant holds the other alternative, so this line also checks that no
    // password is asked for while there is no vault.
    const QString challenge = std::get<DeviceChallenge>(first).deviceChallenge;
    // The stamp returned here is the base for two later uploads, the desktop's and the laptop's,
    // and one of them has to lose.
    const auto added = runTaskRethrowing(api.addProVaultData(
        laptop.sign(challenge), vaultText(R"({"v":1})"), KelvaroCryptographyV2::generateEncryptionKeyPair().publicKey));
    ASSERT_TRUE(api.deviceSession());
    EXPECT_EQ(server->lastUpdatedAtOf(kAlice), added.lastUpdatedAt);

    runTaskRethrowing(api.disconnect());
    EXPECT_FALSE(api.deviceSession());
    EXPECT_EQ(server->sessionCount(), 0);

    // Unlock: the password answers the challenge derived from the stored text.
    api.setMasterPassword(kPassword);
    const auto challenges = runTaskRethrowing(api.getAuthenticationChallenges());
    const auto& full = std::get<DeviceAndPasswordChallenge>(challenges);
    EXPECT_FALSE(full.hasPasswordBackup);
    // The two proofs are made separately here: the password response is computed from the whole
    // challenge, and the device challenge is signed with the device key. Other tests leave both to
    // fullReauth.
    const QString passwordResponse = runTaskRethrowing(api.getPasswordChallengeResponse(full));
    runTaskRethrowing(api.authenticate(laptop.sign(full.deviceChallenge), passwordResponse));
    ASSERT_TRUE(api.deviceSession());

    // A second device of the same user uploads first; the laptop's stamp is then outdated.
    server->settings.deviceAccessMode = FakeProServer::DeviceAccessMode::adminApproval;
    auto desktop = newDevice(2, "desktop", kAlice);
    EXPECT_EQ(runTaskRethrowing(
                  desktop.api->requestDeviceAccess("Desk", desktop.publicKey(), "PC", InstallType::store, "Debian")),
              DeviceAccessRequestResult::pending);
    EXPECT_EQ(failureKind(desktop.api->getAuthenticationChallenges()), Kind::PendingAdminAuthorizationException);
    server->authoriseDevice("desktop");
    desktop.api->setMasterPassword(kPassword);
    runTaskRethrowing(desktop.api->fullReauth());
    const auto desktopStamp =
        runTaskRethrowing(desktop.api->updateVaultData(added.lastUpdatedAt, vaultText(R"({"v":2})"), VaultStats{}));

    // The laptop still names the stamp of the first upload, but the desktop's upload has replaced
    // it. The server refuses instead of overwriting the second version.
    EXPECT_EQ(failureKind(api.updateVaultData(added.lastUpdatedAt, vaultText(R"({"v":3})"), VaultStats{})),
              Kind::OutdatedDataException);
    // This is the way out of the conflict: fetch the current data, then upload again on top of its
    // stamp.
    const auto current = runTaskRethrowing(api.getVaultData());
    EXPECT_EQ(current.lastUpdatedAt, desktopStamp);
    const auto merged = runTaskRethrowing(api.updateVaultData(current.lastUpdatedAt, vaultText(R"({"v":3})"), {}));
    EXPECT_EQ(server->lastUpdatedAtOf(kAlice), merged);
}

TEST_F(ProApiFakeServerTest, AWrongPasswordOrAForeignKeyIsRefused) {
    auto laptop = enrolled(1, "laptop", kAlice);
    runTaskRethrowing(laptop.api->disconnect());

    laptop.api->setMasterPassword("not the password");
    EXPECT_EQ(failureKind(laptop.api->fullReauth()), Kind::WrongMasterPasswordException);
    // A refused password is forgotten by the client, so each further attempt in this test sets one
    // again first.
    EXPECT_FALSE(laptop.api->hasMasterPassword());

    // A challenge signed with another device's key does not prove this device.
    laptop.keys->pairs[1] = KelvaroCryptographyV2::generateSigningKeyPair();
    // The password is correct this time, which leaves the replaced key as the reason for the
    // refusal. The server still holds the public key sent at enrolment.
    laptop.api->setMasterPassword(kPassword);
    EXPECT_EQ(failureKind(laptop.api->fullReauth()), Kind::BadDeviceChallengeResponse);

    // Repeated wrong passwords block the account until the given date.
    server->settings.maxFailedPasswords = 2;
    // Bob has no failed attempts yet, unlike Alice, so the limit of two can be followed exactly:
    // the first guess is reported as wrong and the second one blocks the account.
    auto desktop = enrolled(2, "desktop", kBob);
    runTaskRethrowing(desktop.api->disconnect());
    desktop.api->setMasterPassword("guess");
    EXPECT_EQ(failureKind(desktop.api->fullReauth()), Kind::WrongMasterPasswordException);
    desktop.api->setMasterPassword("guess");
    EXPECT_EQ(failureKind(desktop.api->fullReauth()), Kind::AuthBlockedException);
    desktop.api->setMasterPassword(kPassword);
    // While the block lasts even the right password is refused, so the answer gives no hint about
    // whether a guess was correct.
    EXPECT_EQ(failureKind(desktop.api->fullReauth()), Kind::AuthBlockedException);
    // Six minutes on the fake clock have to outlast the block; no real time passes.
    clock->advance(std::chrono::minutes(6));
    desktop.api->setMasterPassword(kPassword);
    runTaskRethrowing(desktop.api->fullReauth());
}

TEST_F(ProApiFakeServerTest, ExpiredSessionsAndChallengesAreRenewedOnce) {
    auto laptop = enrolled(1, "laptop", kAlice);
    laptop.api->setMasterPassword(kPassword);
    // The sessions end on the server alone. The client still holds its own and learns of the
    // expiry from the refused request.
    server->expireSessions();
    runTaskRethrowing(laptop.api->getVaultData());
    // Enrolment uploaded the vault without calling this endpoint, so the one request is the
    // renewal. The two vault requests below are the refused one and its repetition.
    EXPECT_EQ(server->requestCount("authenticate"), 1);
    EXPECT_EQ(server->requestCount("get-vault-data"), 2);

    // A first upload signed too long ago is signed again with a fresh challenge.
    auto bobLaptop = newDevice(3, "bob-laptop", kBob);
    server->settings.deviceAccessMode = FakeProServer::DeviceAccessMode::authorizeAtOnce;
    runTaskRethrowing(bobLaptop.api->requestDeviceAccess("L", bobLaptop.publicKey(), "PC", InstallType::msi, "D"));
    const auto challenges = runTaskRethrowing(bobLaptop.api->getAuthenticationChallenges());
    // The signature is made before the clock moves, so it covers a challenge that has expired by
    // the time it is sent.
    const QString signature = bobLaptop.sign(std::get<DeviceChallenge>(challenges).deviceChallenge);
    clock->advance(std::chrono::minutes(5));
    runTaskRethrowing(bobLaptop.api->addProVaultData(signature, vaultText("{}"), "c2hhcmluZw=="));
    EXPECT_EQ(server->requestCount("add-new-data"), 3);  // Alice's, then Bob's two
    EXPECT_TRUE(server->vaultDataOf(kBob));
}

// Like a real server, the fake accepts any unexpired challenge it issued to a device, each once:
// two proofs of one device that overlap both succeed.
TEST_F(ProApiFakeServerTest, OverlappingProofsOfOneDeviceBothSucceedAndNoAnswerCountsTwice) {
    auto laptop = enrolled(1, "laptop", kAlice);
    runTaskRethrowing(laptop.api->disconnect());
    laptop.api->setMasterPassword(kPassword);
    // A second client of the same device: its proofs are not serialised with the first one's.
    const auto other =
        KelvaroProApi::create(proDescription(1, "laptop", kAlice), testDependencies(laptop.keys, reporter.reporter));

    // Both tasks are created before either is run to its end, which lets their proofs overlap.
    auto renewal = laptop.api->fullReauth();
    auto metadata = other->updateDeviceMetadata("Laptop", "PC", InstallType::msi, "Debian 13");
    runTaskRethrowing(std::move(renewal));
    runTaskRethrowing(std::move(metadata));
    EXPECT_TRUE(laptop.api->deviceSession());
    EXPECT_TRUE(reporter->reports.empty());
    EXPECT_EQ(server->requestCount("update-device-metadata"), 2);

    // A signed challenge that was answered once is refused the second time.
    boost::json::object answered;
    // Each match overwrites the previous one, so the body of the last authenticate request
    // remains.
    for (const auto& request : server->requests())
        if (request.endpoint == "authenticate") answered = request.body;
    // Calling the server directly sends the very same body again. Through a client the call could
    // be renewed with a fresh challenge, which would hide the refusal.
    const auto replay = server->handle("authenticate", answered);
    EXPECT_EQ(replay.status, 403);
    EXPECT_EQ(replay.body.at("error"), "bad_device_challenge_response");
}

TEST_F(ProApiFakeServerTest, AReaderCannotUpdateASharedVaultAndTheLastOwnerCannotLeave) {
    auto alice = enrolled(1, "alice-laptop", kAlice);
    auto bob = enrolled(2, "bob-laptop", kBob);
    const QString content = crypto.encryptWithSecretKey("{}", crypto.generateSecretKeyForEncryption());
    const auto [sharedVaultId, createdAt] =
        runTaskRethrowing(alice.api->createProSharedVault(content, "sealed-for-alice", "Team"));

    // The upper-case fragment has to match the lower-case address, and Alice's own address must
    // not be listed.
    EXPECT_EQ(runTaskRethrowing(alice.api->getMatchingEmailAddressesForSharing("BOB")), QStringList{kBob});
    const auto recipient = runTaskRethrowing(alice.api->getRecipientPublicKey(kBob));
    runTaskRethrowing(
        alice.api->addRecipientToSharedVault(AccessLevel::BlindAccess, "sealed-for-bob", recipient.id, sharedVaultId));
    EXPECT_EQ(server->accessLevelIn(sharedVaultId, kBob), "blind");
    runTaskRethrowing(
        alice.api->updateRecipientsRightsOnSharedVault({recipient.id}, sharedVaultId, AccessLevel::ReaderAccess));

    const auto seen = runTaskRethrowing(bob.api->getSharedVaultData(sharedVaultId));
    EXPECT_EQ(seen.accessLevel, AccessLevel::ReaderAccess);
    EXPECT_EQ(seen.encryptedKey, "sealed-for-bob");
    // failureKind would give the kind alone, and the status code is needed too. An exception of
    // another type leaves the try block and fails the test.
    try {
        runTaskRethrowing(
            bob.api->updateSharedVaultData({}, seen.lastUpdatedAt, "formatK002-changed", sharedVaultId, VaultStats{}));
        FAIL() << "a reader changed the shared vault";
    } catch (const UnexpectedApiResult& e) {
        EXPECT_EQ(e.statusCode, 403);
    }
    EXPECT_EQ(runTaskRethrowing(alice.api->getSharedVaultData(sharedVaultId)).encryptedData, content);
    EXPECT_EQ(failureKind(bob.api->renameSharedVaultData("Mine", sharedVaultId)), Kind::UnexpectedApiResult);

    // Raised to editor, the same upload goes through; the vault's former stamp is then outdated.
    runTaskRethrowing(
        alice.api->updateRecipientsRightsOnSharedVault({recipient.id}, sharedVaultId, AccessLevel::EditorAccess));
    // The stamp Bob read earlier is still valid: neither his refused upload nor the change of
    // rights has moved it.
    runTaskRethrowing(
        bob.api->updateSharedVaultData({}, seen.lastUpdatedAt, "formatK002-changed", sharedVaultId, VaultStats{}));
    EXPECT_EQ(failureKind(alice.api->updateSharedVaultData({}, createdAt, "formatK002-mine", sharedVaultId, {})),
              Kind::OutdatedDataException);

    // The only owner may neither step down nor leave while Bob stays; Bob may leave.
    const auto recipients = runTaskRethrowing(alice.api->getRecipientsForSharedVaults(sharedVaultId));
    ASSERT_EQ(recipients.size(), 2u);
    // With exactly two recipients, asserted above, Alice must be the last one if she is not the
    // first, so the order of the list does not matter.
    const auto aliceId = recipients.front().email == kAlice ? recipients.front().id : recipients.back().id;
    EXPECT_EQ(failureKind(
                  alice.api->updateRecipientsRightsOnSharedVault({aliceId}, sharedVaultId, AccessLevel::EditorAccess)),
              Kind::LastOwnerException);
    // Leaving is refused as a plain unexpected result, whereas stepping down has an exception kind
    // of its own.
    EXPECT_EQ(failureKind(alice.api->removeRecipientsFromSharedVault({aliceId}, sharedVaultId)),
              Kind::UnexpectedApiResult);
    runTaskRethrowing(bob.api->removeRecipientsFromSharedVault({recipient.id}, sharedVaultId));
    EXPECT_FALSE(server->accessLevelIn(sharedVaultId, kBob));
    EXPECT_EQ(runTaskRethrowing(bob.api->getVaultData()).sharedVaults.size(), 0u);
}

TEST_F(ProApiFakeServerTest, AForgottenPasswordIsRecoveredAfterTheAdministratorsGrant) {
    server->settings.passwordResetNeedsAdmin = true;
    auto laptop = enrolled(1, "laptop", kAlice);
    EXPECT_TRUE(runTaskRethrowing(laptop.api->getVaultData()).needsPasswordBackup);
    const auto backupKeys = KelvaroCryptographyV2::generateEncryptionKeyPair();
    runTaskRethrowing(laptop.api->backupPassword(
        {ProPasswordBackup{KelvaroCryptographyV2::encryptWithPublicKey(kPassword, backupKeys.publicKey), "laptop"}}));
    EXPECT_FALSE(runTaskRethrowing(laptop.api->getVaultData()).needsPasswordBackup);
    runTaskRethrowing(laptop.api->disconnect());

    // The same guess is sent three times and fails differently as the reset advances: no request
    // exists, then it awaits the administrator, then it is granted but the token is wrong.
    EXPECT_EQ(failureKind(laptop.api->getPasswordBackup("guess")), Kind::PasswordResetRequestNotFoundException);
    EXPECT_EQ(runTaskRethrowing(laptop.api->requestPasswordReset()), PasswordResetRequestStatus::pendingAdminCheck);
    EXPECT_EQ(failureKind(laptop.api->getPasswordBackup("guess")), Kind::PasswordResetRequestNotYetAuthorizedException);
    server->grantPasswordReset(kAlice);
    EXPECT_EQ(failureKind(laptop.api->getPasswordBackup("guess")), Kind::PasswordResetRequestBadTokenException);
    // The wrong token sent just before has not used up the grant, so the real one still works.
    const auto sealed = runTaskRethrowing(laptop.api->getPasswordBackup(*server->resetTokenOf(kAlice)));
    EXPECT_EQ(KelvaroCryptographyV2::decryptWithPrivateKey(sealed, backupKeys), kPassword);

    // With the recovered password the device authenticates again.
    laptop.api->setMasterPassword(KelvaroCryptographyV2::decryptWithPrivateKey(sealed, backupKeys));
    runTaskRethrowing(laptop.api->fullReauth());
    EXPECT_TRUE(laptop.api->deviceSession());
}

TEST_F(ProApiFakeServerTest, RevocationsAndANewAddressReachTheDevice) {
    auto laptop = enrolled(1, "laptop", kAlice);
    auto desktop = enrolled(2, "desktop", kAlice);
    EXPECT_EQ(runTaskRethrowing(laptop.api->getAuthorizedDevices()).size(), 2u);

    server->revokeDevice("desktop");
    EXPECT_EQ(failureKind(desktop.api->getVaultData()), Kind::RevokedByAdminException);
    // Revoking a device that the administrator has already revoked is accepted and does not count
    // as an error.
    runTaskRethrowing(laptop.api->revokeAnyDeviceWhithFullAuthentication("desktop"));
    EXPECT_EQ(failureKind(desktop.api->getAuthenticationChallenges()), Kind::ProDeviceRevokedException);
    EXPECT_EQ(failureKind(desktop.api->updateDeviceMetadata("Desk", "PC", InstallType::msi, "D")),
              Kind::ProDeviceRevokedException);

    // Updating its description proves the device by its key.
    runTaskRethrowing(laptop.api->updateDeviceMetadata("Laptop 2", "PC", InstallType::store, "Debian 13"));
    EXPECT_EQ(reporter->reports.size(), 0u);
    const auto devices = runTaskRethrowing(laptop.api->getAuthorizedDevices());
    // The revoked desktop has left the list. The size is asserted first because front() on an
    // empty list is undefined.
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices.front().deviceName, "Laptop 2");
    EXPECT_EQ(devices.front().installType, InstallType::store);

    // The address changes on the server alone. The laptop's client was created with the old one,
    // and the exception has to carry the new one to it.
    server->changeUserEmail(kAlice, "alice@newcorp.example");
    try {
        runTaskRethrowing(laptop.api->getAuthenticationChallenges());
        FAIL() << "the old address was accepted";
    } catch (const NewEmailAddressException& e) {
        EXPECT_EQ(e.newEmailAddress, "alice@newcorp.example");
    }

    // Leaving without unlocking: the device signs its own revocation.
    auto phone = enrolled(3, "phone", kBob);
    // Without a session, and with no master password set by the test, the device key is what the
    // phone has left to prove itself.
    runTaskRethrowing(phone.api->disconnect());
    runTaskRethrowing(phone.api->selfRevokeDeviceWhithoutFullAuthentication("phone"));
    EXPECT_EQ(server->deviceState("phone"), DeviceState::revoked);
}

}  // namespace
}  // namespace kelvaro::testing
