// The pro client's endpoints against scripted answers: what each body holds, how each answer
// is read, the signed resend of the calls made without a session, and the first upload.
#include "pro_api_scripted_fixture.h"

#include <gmock/gmock.h>

namespace kelvaro::testing {
namespace {

using ::testing::ElementsAre;
using Kind = ExceptionKind;

// The keys that open most bodies sent within a session, without braces so that more can follow.
// Bodies are compared as text, so the order counts, and "S" must match the session opened by the
// tests that use it.
const QString kIdentity =
    R"("userEmail":"alice@corp.example","deviceId":"device-1","deviceSession":"S","appVersion":"6.4.1")";

// Serves both as the argument of the shared-vault update and as the source of its expected JSON,
// so the two cannot drift apart.
SharedVaultContentDetails someDetails() {
    SharedVaultContentDetails details;
    details.accounts.push_back({"1_1", {"https://a.example"}, "A", QStringLiteral("me")});
    return details;
}

// Wraps the identity keys in braces and adds a comma only when something follows. withIdentity()
// ends in "appVersion":"6.4.1"} while an argument of "sharedVaultId":4 ends in
// "appVersion":"6.4.1","sharedVaultId":4}.
QString withIdentity(const QString& rest = {}) {
    return "{" + kIdentity + (rest.isEmpty() ? QString() : "," + rest) + "}";
}

// Compares each request body with its expected text, which catches a renamed, added, missing or
// reordered key. The scripted answers are just complete enough for the calls to succeed.
TEST_F(ProApiScriptedTest, EachEndpointSendsItsKeysInOrder) {
    openSession("S");
    // Written by the same toMap as the client uses, so the table checks where the statistics stand
    // in the body and not what they contain.
    const QString stats = json::writeQString(VaultStats{}.toMap());
    const QString details = json::writeQString(someDetails().toMap());
    const QString sharedVault =
        R"({"sharedVault":{"id":4,"name":"Team","accessLevel":"owner","encryptedData":"e","encryptedKey":"k","lastUpdatedAt":"t"}})";
    struct Case {
        QString endpoint;
        QString answer;
        std::function<void(KelvaroProApi&)> call;
        QString expected;
    };
    // Most rows start with the identity keys. Those written out in full belong to calls that work
    // without a session, so they must not contain deviceSession. The add-new-data row has to stay
    // last: its answer replaces session "S" with "S2", and a later row built on withIdentity would
    // no longer match.
    const std::vector<Case> cases{
        {"get-vault-data",
         R"({"encryptedData":"e","lastUpdatedAt":"t","sharedVaults":[],"allowedToExport":true,"allowedOffline":true,"defaultAutolockDelay":null,"maxAutolockDelay":null,"needsPasswordBackup":false})",
         [](KelvaroProApi& a) { runTaskRethrowing(a.getVaultData()); }, withIdentity()},
        {"update-vault-data", R"({"lastUpdatedAt":"t1"})",
         [](KelvaroProApi& a) { runTaskRethrowing(a.updateVaultData("t0", "formatP003-n", VaultStats{})); },
         withIdentity(R"("newEncryptedData":"formatP003-n","lastUpdatedAt":"t0","vaultStats":)" + stats)},
        {"get-shared-vault-data", sharedVault, [](KelvaroProApi& a) { runTaskRethrowing(a.getSharedVaultData(4)); },
         withIdentity(R"("sharedVaultId":4)")},
        {"update-shared-vault-data", R"({"lastUpdatedAt":"t1"})",
         [](KelvaroProApi& a) {
             // The details are the first argument but the last key of the body, after the
             // statistics.
             runTaskRethrowing(a.updateSharedVaultData(someDetails(), "t0", "formatK002-n", 4, VaultStats{}));
         },
         withIdentity(R"("sharedVaultId":4,"newEncryptedData":"formatK002-n","lastUpdatedAt":"t0","vaultStats":)" +
                      stats + R"(,"contentDetails":)" + details)},
        {"create-shared-vault", R"({"sharedVaultId":5,"lastUpdatedAt":"t"})",
         [](KelvaroProApi& a) { runTaskRethrowing(a.createProSharedVault("formatK002-c", "sealed", "Team")); },
         withIdentity(R"("encryptedData":"formatK002-c","sharedVaultName":"Team","encryptedSharedVaultKey":"sealed")")},
        {"delete-shared-vault", "", [](KelvaroProApi& a) { runTaskRethrowing(a.deleteSharedVaultData(4)); },
         withIdentity(R"("sharedVaultId":4)")},
        {"rename-shared-vault", "", [](KelvaroProApi& a) { runTaskRethrowing(a.renameSharedVaultData("New", 4)); },
         withIdentity(R"("sharedVaultId":4,"newName":"New")")},
        {"get-recipients-for-shared-vault", R"({"recipients":[]})",
         [](KelvaroProApi& a) { runTaskRethrowing(a.getRecipientsForSharedVaults(4)); },
         withIdentity(R"("sharedVaultId":4)")},
        {"get-matching-email-addresses-for-sharing", R"({"emails":[]})",
         [](KelvaroProApi& a) { runTaskRethrowing(a.getMatchingEmailAddressesForSharing("bo")); },
         withIdentity(R"("emailAddressSearch":"bo","searchSession":null)")},
        {"get-recipient-public-key", R"({"id":2,"publicKey":"k"})",
         [](KelvaroProApi& a) { runTaskRethrowing(a.getRecipientPublicKey("bob@corp.example")); },
         withIdentity(R"("emailAddress":"bob@corp.example")")},
        {"add-recipient-to-shared-vault", "",
         [](KelvaroProApi& a) {
             // Recipient 2 and vault 4 are plain numbers in the call, and the body lists the vault
             // first. Different values make a swap visible. ReaderAccess travels as "blind", a
             // name that cannot be derived from the enumerator.
             runTaskRethrowing(a.addRecipientToSharedVault(AccessLevel::ReaderAccess, "sealed", 2, 4));
         },
         withIdentity(R"("sharedVaultId":4,"recipientId":2,"encryptedSharedVaultKey":"sealed","accessLevel":"blind")")},
        {"update-recipients-rights-on-shared-vault", "",
         [](KelvaroProApi& a) {
             // Two recipients show that the identifiers are sent as one JSON array in the order
             // given, while the removal below sends an array even for a single one.
             runTaskRethrowing(a.updateRecipientsRightsOnSharedVault({2, 3}, 4, AccessLevel::EditorAccess));
         },
         withIdentity(R"("sharedVaultId":4,"recipientIds":[2,3],"updatedAccessLevel":"editor")")},
        {"remove-recipients-from-shared-vault", "",
         [](KelvaroProApi& a) { runTaskRethrowing(a.removeRecipientsFromSharedVault({2}, 4)); },
         withIdentity(R"("sharedVaultId":4,"recipientIds":[2])")},
        {"request-device-access", R"({"authorizationStatus":"MAIL_SENT"})",
         [](KelvaroProApi& a) {
             // The call passes neither the OS family nor the version of the app, so "linux" and
             // "6.4.1" in the expected body are filled in by the client.
             runTaskRethrowing(a.requestDeviceAccess("Laptop", "pk", "PC", InstallType::msi, "Debian 12"));
         },
         R"({"userEmail":"alice@corp.example","deviceId":"device-1","deviceName":"Laptop","deviceType":"PC","osFamily":"linux","osNameAndVersion":"Debian 12","installType":"msi","appVersion":"6.4.1","devicePublicKey":"pk"})"},
        {"revoke-device", "",
         [](KelvaroProApi& a) { runTaskRethrowing(a.revokeAnyDeviceWhithFullAuthentication("device-2")); },
         withIdentity(R"("deviceToDelete":"device-2")")},
        {"get-authorized-devices", R"({"devices":[]})",
         [](KelvaroProApi& a) { runTaskRethrowing(a.getAuthorizedDevices()); }, withIdentity()},
        {"rename-device", "", [](KelvaroProApi& a) { runTaskRethrowing(a.renameDevice("device-2", "Desk")); },
         withIdentity(R"("deviceToRename":"device-2","newName":"Desk")")},
        {"backup-password", "",
         [](KelvaroProApi& a) {
             runTaskRethrowing(a.backupPassword({ProPasswordBackup{"sealed-pw", "device-1"}}));
         },
         withIdentity(R"("backups":[{"encryptedPassword":"sealed-pw","deviceId":"device-1"}])")},
        {"url-list", R"({"urlList":[{"name":"Intranet","url":"https://intra.example"}]})",
         [](KelvaroProApi& a) { runTaskRethrowing(a.getUrlList()); }, withIdentity()},
        {"get-browser-setup-preference", R"({})",
         [](KelvaroProApi& a) { runTaskRethrowing(a.getBrowserSetupPreference()); },
         R"({"userEmail":"alice@corp.example","deviceId":"device-1","appVersion":"6.4.1"})"},
        {"set-browser-setup-preference", "",
         [](KelvaroProApi& a) { runTaskRethrowing(a.setBrowserSetupPreference(true)); },
         withIdentity(R"("forceUseSafeBrowserSetup":true)")},
        {"bank-config", R"({"bankName":"Corp"})",
         [](KelvaroProApi& a) { runTaskRethrowing(KelvaroProApi::getProConfig(kServerUrl, a.reporter())); }, "{}"},
        {"request-password-reset", R"({"resetStatus":"mail_sent"})",
         [](KelvaroProApi& a) { runTaskRethrowing(a.requestPasswordReset()); },
         R"({"userEmail":"alice@corp.example","deviceId":"device-1"})"},
        {"get-password-backup", R"({"encryptedPasswordBackup":"sealed-pw"})",
         [](KelvaroProApi& a) { runTaskRethrowing(a.getPasswordBackup("token")); },
         R"({"userEmail":"alice@corp.example","deviceId":"device-1","resetToken":"token"})"},
        {"check-device", "", [](KelvaroProApi& a) { runTaskRethrowing(a.checkDevice("123456")); },
         R"({"userEmail":"alice@corp.example","deviceId":"device-1","deviceValidationCode":"123456"})"},
        {"update-device-metadata", "",
         [](KelvaroProApi& a) {
             // Unlike checkDevice, this call sends deviceChallengeResponse from the start, as
             // null, until the server has handed out a challenge to sign.
             runTaskRethrowing(a.updateDeviceMetadata("Laptop", "PC", InstallType::store, "Debian 12"));
         },
         R"({"userEmail":"alice@corp.example","deviceId":"device-1","deviceName":"Laptop","deviceType":"PC","osFamily":"linux","osNameAndVersion":"Debian 12","installType":"store","appVersion":"6.4.1","deviceChallengeResponse":null})"},
        {"add-new-data",
         R"({"lastUpdatedAt":"t","deviceSession":"S2","allowedToExport":true,"allowedOffline":true,"defaultAutolockDelay":null,"maxAutolockDelay":null})",
         [](KelvaroProApi& a) { runTaskRethrowing(a.addProVaultData("signed", "formatP003-v", "spk")); },
         R"({"newEncryptedData":"formatP003-v","sharingPublicKey":"spk","deviceChallengeResponse":"signed","deviceId":"device-1","userEmail":"alice@corp.example"})"},
    };
    for (const auto& c : cases) {
        script.answer(c.endpoint, 200, c.answer);
        c.call(*api);
        const auto sent = transport.exchangesTo(c.endpoint);
        // Exactly one request per call: with a 200 there is neither a renewal of the session nor a
        // signed resend.
        ASSERT_EQ(sent.size(), 1u) << c.endpoint.toStdString();
        EXPECT_EQ(sent.front().request.body, c.expected) << c.endpoint.toStdString();
        transport.clearExchanges();
    }
    // Left by the last row: a first upload opens a session of its own, without a separate
    // "authenticate".
    EXPECT_EQ(api->deviceSession(), "S2");
}

// (endpoint, status, body) -> the call's failure, none for success.
struct ReadingCase {
    const char* name;
    QString endpoint;
    int status;
    QString body;
    // Returns a task without a value, so that endpoints with different results fit into one table.
    // The cases look only at the failure.
    std::function<QCoro::Task<void>(std::shared_ptr<KelvaroProApi>)> call;
    std::optional<Kind> failure;
};

// Drops the result but lets an exception pass through co_await to the caller. The task is taken by
// value, so the coroutine's frame owns it until it has finished.
template <typename T>
QCoro::Task<void> ignoring(QCoro::Task<T> task) {
    co_await std::move(task);
}

// One table for how status and body together decide the outcome. No row uses 401, which would
// start a renewal of the session instead of reaching the endpoint's own rules.
TEST_F(ProApiScriptedTest, AnswersAreReadByEachEndpointsRules) {
    openSession("S");
    // These lambdas are plain functions and not coroutines, so their parameter is gone once the
    // task is returned. The fixture's api keeps the client alive while the task runs.
    const auto vaultData = [](std::shared_ptr<KelvaroProApi> a) { return ignoring(a->getVaultData()); };
    const auto update = [](std::shared_ptr<KelvaroProApi> a) {
        return ignoring(a->updateVaultData("t0", "formatP003-n", VaultStats{}));
    };
    const auto updateShared = [](std::shared_ptr<KelvaroProApi> a) {
        return ignoring(a->updateSharedVaultData(someDetails(), "t0", "formatK002-n", 4, VaultStats{}));
    };
    // Already a task without a value, so it needs no ignoring() around it. The same holds for the
    // deletion and for setting the browser preference.
    const auto rights = [](std::shared_ptr<KelvaroProApi> a) {
        return a->updateRecipientsRightsOnSharedVault({2}, 4, AccessLevel::ReaderAccess);
    };
    const auto remove = [](std::shared_ptr<KelvaroProApi> a) { return a->deleteSharedVaultData(4); };
    const auto access = [](std::shared_ptr<KelvaroProApi> a) {
        return ignoring(a->requestDeviceAccess("Laptop", "pk", "PC", InstallType::msi, "Debian 12"));
    };
    const auto backup = [](std::shared_ptr<KelvaroProApi> a) { return ignoring(a->getPasswordBackup("token")); };
    const auto reset = [](std::shared_ptr<KelvaroProApi> a) { return ignoring(a->requestPasswordReset()); };
    // getProConfig is called on the class and not on the client, from which it borrows only the
    // reporter. It needs no device and no session.
    const auto config = [](std::shared_ptr<KelvaroProApi> a) {
        return ignoring(KelvaroProApi::getProConfig(kServerUrl, a->reporter()));
    };
    const auto browser = [](std::shared_ptr<KelvaroProApi> a) { return ignoring(a->getBrowserSetupPreference()); };
    const auto setBrowser = [](std::shared_ptr<KelvaroProApi> a) { return a->setBrowserSetupPreference(false); };
    const auto devices = [](std::shared_ptr<KelvaroProApi> a) { return ignoring(a->getAuthorizedDevices()); };
    const auto createShared = [](std::shared_ptr<KelvaroProApi> a) {
        return ignoring(a->createProSharedVault("e", "k", "n"));
    };
    const auto getShared = [](std::shared_ptr<KelvaroProApi> a) { return ignoring(a->getSharedVaultData(4)); };
    // Valid JSON with all the keys of the accepted answer above except needsPasswordBackup, which
    // makes it the "a key missing" case. Adding that key here would turn the expected failure into
    // a success.
    const QString wellFormed =
        R"({"encryptedData":"e","lastUpdatedAt":"t","sharedVaults":[],"allowedToExport":true,"allowedOffline":true,"defaultAutolockDelay":null,"maxAutolockDelay":null})";

    // Calls without a result accept statuses below 400, as the 302 and 399 rows show, while
    // bank-config takes a 301 as a sign that no server is there. An update that returns a stamp
    // succeeds despite an unknown error beside it. For vault data the mere presence of
    // authorizationStatus, even null, means that the authorization is pending.
    const std::vector<ReadingCase> cases{
        {"vault data, 404", "get-vault-data", 404, "", vaultData, Kind::ProServerNotFoundException},
        {"vault data, empty", "get-vault-data", 200, "", vaultData, Kind::UnexpectedApiResult},
        {"vault data, revoked", "get-vault-data", 403, R"({"error":"revoked"})", vaultData,
         Kind::ProDeviceRevokedException},
        {"vault data, revoked by admin", "get-vault-data", 403, R"({"error":"revoked_by_admin"})", vaultData,
         Kind::RevokedByAdminException},
        {"vault data, other error", "get-vault-data", 403, R"({"error":"x"})", vaultData, Kind::UnexpectedApiResult},
        {"vault data, new address", "get-vault-data", 200, R"({"newEmailAddress":"a@new.example"})", vaultData,
         Kind::NewEmailAddressException},
        {"vault data, pending", "get-vault-data", 200, R"({"authorizationStatus":null})", vaultData,
         Kind::PendingAuthorizationException},
        {"vault data, a key missing", "get-vault-data", 200, wellFormed, vaultData, Kind::UnexpectedApiResult},
        {"update, outdated", "update-vault-data", 409, R"({"error":"outdated"})", update, Kind::OutdatedDataException},
        {"update, other error beside a stamp", "update-vault-data", 200, R"({"error":"x","lastUpdatedAt":"t1"})",
         update, std::nullopt},
        {"update, empty", "update-vault-data", 200, "", update, Kind::UnexpectedApiResult},
        {"update, no stamp", "update-vault-data", 200, R"({})", update, Kind::UnexpectedApiResult},
        {"shared update, outdated", "update-shared-vault-data", 409, R"({"error":"outdated"})", updateShared,
         Kind::OutdatedDataException},
        {"shared update, refused", "update-shared-vault-data", 403, R"({"error":"forbidden"})", updateShared,
         Kind::UnexpectedApiResult},
        {"shared update, empty", "update-shared-vault-data", 200, "", updateShared, Kind::UnexpectedApiResult},
        {"shared data, no vault", "get-shared-vault-data", 200, R"({})", getShared, Kind::UnexpectedApiResult},
        {"create shared, empty", "create-shared-vault", 200, "", createShared, Kind::UnexpectedApiResult},
        {"rights, 302 empty", "update-recipients-rights-on-shared-vault", 302, "", rights, std::nullopt},
        {"rights, last owner", "update-recipients-rights-on-shared-vault", 409, R"({"error":"last_owner_error"})",
         rights, Kind::LastOwnerException},
        {"rights, 409", "update-recipients-rights-on-shared-vault", 409, R"({})", rights, Kind::UnexpectedApiResult},
        {"delete, 399", "delete-shared-vault", 399, "", remove, std::nullopt},
        {"delete, 400", "delete-shared-vault", 400, "", remove, Kind::UnexpectedApiResult},
        {"access, 400", "request-device-access", 400, R"({})", access, Kind::UnexpectedApiResult},
        {"access, 404", "request-device-access", 404, "", access, Kind::ProServerNotFoundException},
        {"access, e-mail refused", "request-device-access", 403, R"({"error":"email_address_not_allowed"})", access,
         Kind::UnauthorizedEmailAddressException},
        {"access, OS refused", "request-device-access", 403, R"({"error":"os_not_allowed"})", access,
         Kind::UnauthorizedOSException},
        {"access, other status", "request-device-access", 200, R"({"authorizationStatus":"LATER"})", access,
         Kind::UnexpectedApiResult},
        {"reset, 404", "request-password-reset", 404, "", reset, Kind::ProServerNotFoundException},
        {"reset, unknown status", "request-password-reset", 200, R"({"resetStatus":"queued"})", reset,
         Kind::UnexpectedApiResult},
        {"backup, not yet", "get-password-backup", 403, R"({"error":"not_admin_authorized"})", backup,
         Kind::PasswordResetRequestNotYetAuthorizedException},
        {"backup, no request", "get-password-backup", 403, R"({"error":"no_request"})", backup,
         Kind::PasswordResetRequestNotFoundException},
        {"backup, bad token", "get-password-backup", 403, R"({"error":"bad_token"})", backup,
         Kind::PasswordResetRequestBadTokenException},
        {"backup, expired", "get-password-backup", 403, R"({"error":"expired"})", backup,
         Kind::PasswordResetRequestExpiredTokenException},
        {"backup, nothing", "get-password-backup", 200, R"({})", backup, Kind::UnexpectedApiResult},
        {"config, 301", "bank-config", 301, "", config, Kind::ProServerNotFoundException},
        {"config, 404", "bank-config", 404, "", config, Kind::ProServerNotFoundException},
        {"config, 400", "bank-config", 400, R"({})", config, Kind::UnexpectedApiResult},
        {"browser, 400", "get-browser-setup-preference", 400, R"({})", browser, Kind::UnexpectedApiResult},
        {"set browser, 400", "set-browser-setup-preference", 400, "", setBrowser, Kind::UnexpectedApiResult},
        {"devices, 400", "get-authorized-devices", 400, R"({})", devices, Kind::UnexpectedApiResult},
    };
    for (const auto& c : cases) {
        // Each answer is scripted right before the call that uses it up, so the rows do not depend
        // on each other and can be moved or removed freely.
        script.answer(c.endpoint, c.status, c.body);
        EXPECT_EQ(failureKind(c.call(api)), c.failure) << c.name;
    }
    // The unreadable vault data was reported before the failure.
    ASSERT_EQ(reporter->reports.size(), 1u);
    // The whole table leaves one report, from the row with the missing key. The expected refusals
    // and the empty bodies throw without reporting, so a row that adds a report will break the
    // count above.
    EXPECT_EQ(reporter->reports.front().storyName, "KelvaroProApiAuthentication.getVaultData");
    // The shared-vault answer is logged by its status and shape, never its values.
    EXPECT_TRUE(reporter->logs.contains("updateSharedVaultData response: 403, JSON object with keys error"));
    // "forbidden" is the value of the error key in the refused update. Only the key's name may
    // appear in the log, because an answer can hold data of the user.
    EXPECT_FALSE(reporter->logs.join(' ').contains("forbidden"));
}

TEST_F(ProApiScriptedTest, AnswerValuesReachTheCaller) {
    openSession("S");
    script.answer("bank-config", 200, R"({"bankName":"Corp"})");
    const auto config = runTaskRethrowing(KelvaroProApi::getProConfig(kServerUrl, reporter.reporter));
    EXPECT_EQ(config.bankName, "Corp");
    // Keys absent from the answer leave these two unset instead of failing the call. Only the
    // bank's name was sent.
    EXPECT_FALSE(config.newUrl);
    EXPECT_FALSE(config.preventUpdatePopup);

    script.answer("get-browser-setup-preference", 200, R"({"adminForceSafeBrowserSetup":true})");
    // The answer holds one of the two preferences, and the other one falls back to false.
    EXPECT_EQ(runTaskRethrowing(api->getBrowserSetupPreference()), (BrowserSetupPreferences{true, false}));

    // A search answered without a session keeps the previous one.
    script.answer("get-matching-email-addresses-for-sharing", 200,
                  R"({"emails":["bob@corp.example"],"searchSession":"q1"})");
    // Queued behind the first answer, so the second search gets this one, which has no
    // searchSession key.
    script.answer("get-matching-email-addresses-for-sharing", 200, R"({"emails":[]})");
    EXPECT_EQ(runTaskRethrowing(api->getMatchingEmailAddressesForSharing("bo")), QStringList{"bob@corp.example"});
    runTaskRethrowing(api->getMatchingEmailAddressesForSharing("bob"));
    // A missing session must not overwrite the stored one with nothing, or the server would see
    // each search as a new one.
    EXPECT_EQ(api->searchSession(), "q1");
    // Looks at the second request: the session received with the first answer goes out with the
    // next search, where a first search sends null.
    EXPECT_EQ(
        transport.exchangesTo("get-matching-email-addresses-for-sharing").back().request.jsonBody().at("searchSession"),
        "q1");

    script.answer("create-shared-vault", 200, R"({"sharedVaultId":12,"lastUpdatedAt":"t"})");
    // The identifier comes first and the time stamp second, in the order the caller unpacks them.
    EXPECT_EQ(runTaskRethrowing(api->createProSharedVault("e", "k", "n")), (std::pair<std::int64_t, QString>{12, "t"}));

    script.answer("request-password-reset", 200, R"({"resetStatus":"pending_admin_check"})");
    EXPECT_EQ(runTaskRethrowing(api->requestPasswordReset()), PasswordResetRequestStatus::pendingAdminCheck);
}

// ---- Signed resend of the calls made without a session ----

TEST_F(ProApiScriptedTest, CheckDeviceSignsTheChallengeOnceAndReadsTheSecondAnswer) {
    // An answer without a challenge ends the exchange after one request. The response key is then
    // left out altogether, not sent as null as in the metadata update.
    script.answer("check-device", 200, "");
    runTaskRethrowing(api->checkDevice("123456"));
    EXPECT_EQ(transport.exchangesTo("check-device").size(), 1u);
    EXPECT_FALSE(bodiesTo("check-device").front().contains("deviceChallengeResponse"));

    transport.clearExchanges();
    // The first 403 is not a failure but hands out the challenge. The client signs it and sends
    // the request again, and the 403 with an empty object that follows counts as success because
    // it names no error.
    script.answer("check-device", 403, R"({"deviceChallenge":"Y2hhbGxlbmdl"})");
    script.answer("check-device", 403, R"({})");
    runTaskRethrowing(api->checkDevice("123456"));
    const auto sent = bodiesTo("check-device");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_THAT(keysOf(sent[1]),
                ElementsAre("userEmail", "deviceId", "deviceValidationCode", "deviceChallengeResponse"));
    // The signature must cover the challenge text exactly as the server sent it, and it is
    // verified with the public half of the stored pair.
    EXPECT_TRUE(signs(json::toQString(sent[1].at("deviceChallengeResponse").as_string()), "Y2hhbGxlbmdl",
                      devicePair.publicKey));

    struct Case {
        int status;
        QString body;
        std::optional<Kind> failure;
    };
    // Each row is the answer to the signed request. A new challenge at this point is not signed
    // again, and as it carries no error the call succeeds. Known errors get their own exception,
    // an unknown one is an unexpected result.
    const std::vector<Case> second{
        {400, R"({})", Kind::UnexpectedApiResult},
        {404, "", Kind::ProServerNotFoundException},
        {403, R"({"deviceChallenge":"YWdhaW4="})", std::nullopt},
        {403, R"({"error":"revoked"})", Kind::ProDeviceRevokedException},
        {403, R"({"error":"bad_code"})", Kind::WrongValidationCodeException},
        {403, R"({"error":"expired_code"})", Kind::ExpiredCodeException},
        {403, R"({"error":"unknown"})", Kind::UnexpectedApiResult},
    };
    for (const auto& c : second) {
        // The challenge has to be scripted anew for every row, as each checkDevice call begins
        // with an unsigned request.
        script.answer("check-device", 403, R"({"deviceChallenge":"Y2hhbGxlbmdl"})");
        script.answer("check-device", c.status, c.body);
        EXPECT_EQ(failureKind(api->checkDevice("123456")), c.failure) << c.body.toStdString();
    }
    // The same "bad_code" that means a wrong validation code in the second answer is unexpected in
    // the first, where only a challenge can follow a refusal.
    script.answer("check-device", 403, R"({"error":"bad_code"})");
    EXPECT_EQ(failureKind(api->checkDevice("123456")), Kind::UnexpectedApiResult) << "no challenge in the first answer";
}

TEST_F(ProApiScriptedTest, SelfRevocationAcceptsA401AndSignsOnlyOnce) {
    // A 401 completes the call without an exception. It must not start a renewal either, because
    // this route exists for a device that cannot authenticate fully.
    script.answer("revoke-device", 401, "");
    runTaskRethrowing(api->selfRevokeDeviceWhithoutFullAuthentication(kDeviceId));

    transport.clearExchanges();
    script.answer("revoke-device", 403, R"({"deviceChallenge":"Y2hhbGxlbmdl"})");
    // A second challenge ends the exchange as a failure. This is stricter than checkDevice, which
    // accepts the same answer, so the two readings cannot simply be merged.
    script.answer("revoke-device", 403, R"({"deviceChallenge":"YWdhaW4="})");
    EXPECT_EQ(failureKind(api->selfRevokeDeviceWhithoutFullAuthentication(kDeviceId)), Kind::UnexpectedApiResult);
    const auto sent = bodiesTo("revoke-device");
    ASSERT_EQ(sent.size(), 2u);
    // The resend keeps the keys of the first body in their order and appends the signature at the
    // end.
    EXPECT_THAT(keysOf(sent[1]), ElementsAre("userEmail", "deviceId", "deviceToDelete", "deviceChallengeResponse"));

    script.answer("revoke-device", 404, "");
    EXPECT_EQ(failureKind(api->selfRevokeDeviceWhithoutFullAuthentication(kDeviceId)),
              Kind::ProServerNotFoundException);
}

TEST_F(ProApiScriptedTest, PasswordResetCallsLookForAChallengeFirst) {
    // Holds a challenge and an error at once. The challenge has to be looked for first: reading
    // "bad_token" before it would fail the call without giving the device a chance to sign.
    script.answer("get-password-backup", 403, R"({"deviceChallenge":"Y2hhbGxlbmdl","error":"bad_token"})");
    script.answer("get-password-backup", 200, R"({"encryptedPasswordBackup":"sealed-pw"})");
    EXPECT_EQ(runTaskRethrowing(api->getPasswordBackup("token")), "sealed-pw");
    const auto sent = bodiesTo("get-password-backup");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_THAT(keysOf(sent[1]), ElementsAre("userEmail", "deviceId", "resetToken", "deviceChallengeResponse"));

    script.answer("request-password-reset", 403, R"({"deviceChallenge":"Y2hhbGxlbmdl"})");
    // Signing is tried once for each call. Another challenge in reply to the signed request is an
    // unexpected result, and the count below shows that no third request follows.
    script.answer("request-password-reset", 403, R"({"deviceChallenge":"YWdhaW4="})");
    EXPECT_EQ(failureKind(api->requestPasswordReset()), Kind::UnexpectedApiResult);
    EXPECT_EQ(transport.exchangesTo("request-password-reset").size(), 2u);
}

TEST_F(ProApiScriptedTest, DeviceMetadataUpdateFailsOnlyForADeletedDevice) {
    script.answer("update-device-metadata", 403, R"({"deviceChallenge":"Y2hhbGxlbmdl"})");
    script.answer("update-device-metadata", 200, "");
    runTaskRethrowing(api->updateDeviceMetadata("Laptop", "PC", InstallType::msi, "Debian 12"));
    auto sent = bodiesTo("update-device-metadata");
    ASSERT_EQ(sent.size(), 2u);
    // The key is present but null in the first body. The resend fills in the same key, so it still
    // stands last and does not appear twice.
    EXPECT_TRUE(sent[0].at("deviceChallengeResponse").is_null());
    EXPECT_TRUE(signs(json::toQString(sent[1].at("deviceChallengeResponse").as_string()), "Y2hhbGxlbmdl",
                      devicePair.publicKey));
    EXPECT_EQ(keysOf(sent[1]).back(), "deviceChallengeResponse");

    // The one refusal that reaches the caller, even without a challenge before it, because a
    // deleted device has to stop using its access.
    script.answer("update-device-metadata", 403, R"({"error":"device_deleted"})");
    EXPECT_EQ(failureKind(api->updateDeviceMetadata("Laptop", "PC", InstallType::msi, "Debian 12")),
              Kind::ProDeviceRevokedException);

    // Everything else is reported and the operation completes.
    const std::vector<std::pair<int, QString>> reported{
        {500, "{}"}, {404, ""}, {403, R"({"error":"x"})"}, {403, "["}, {403, ""}};
    // The bodies include broken JSON ("[") and no body at all, both with a 403 where the client
    // looks for a challenge. Neither may escape as a parsing exception, since this update runs
    // beside the user's work and must not interrupt it.
    for (const auto& [status, body] : reported) {
        // Without this the report of an earlier row would satisfy the checks for the next one.
        reporter->reports.clear();
        script.answer("update-device-metadata", status, body);
        EXPECT_EQ(failureKind(api->updateDeviceMetadata("Laptop", "PC", InstallType::msi, "Debian 12")), std::nullopt);
        ASSERT_FALSE(reporter->reports.empty()) << status;
        EXPECT_EQ(reporter->reports.back().storyName, "KelvaroProApiAuthentication.updateDeviceMetadata");
    }
}

TEST_F(ProApiScriptedTest, AResendWithoutAStoredKeyPairFailsBeforeTheSecondRequest) {
    // Leaves the client with a challenge it cannot sign. That is a programming error, so it throws
    // std::logic_error and not one of the API's failures, and the count shows that no unsigned
    // resend goes out.
    keys->pairs.clear();
    script.answer("check-device", 403, R"({"deviceChallenge":"Y2hhbGxlbmdl"})");
    EXPECT_THROW(runTaskRethrowing(api->checkDevice("123456")), std::logic_error);
    EXPECT_EQ(transport.exchangesTo("check-device").size(), 1u);
}

// ---- The first upload ----

TEST_F(ProApiScriptedTest, AnExpiredFirstUploadIsSignedAgainOnce) {
    // The values are chosen to tell the fields apart: exporting is refused but offline use
    // allowed, and the two delays differ, so a mix-up would show in the result below.
    const QString done =
        R"({"lastUpdatedAt":"t1","deviceSession":"S1","allowedToExport":false,"allowedOffline":true,"defaultAutolockDelay":600,"maxAutolockDelay":3600})";
    script.answer("add-new-data", 403, R"({"error":"expired"})");
    // The signature of a first upload can expire while the user is still choosing a password. The
    // client then asks for a new challenge by itself and signs it, without involving the caller.
    script.answer("get-authentication-challenges", 200, R"({"error":"empty_data","deviceChallenge":"ZnJlc2g="})");
    script.answer("add-new-data", 200, done);

    const auto result = runTaskRethrowing(api->addProVaultData("old-signature", "formatP003-v", "spk"));

    // The true is allowedOffline, as allowedToExport was false in the answer and has no place in
    // this result. 600 is the default delay and 3600 the longest one.
    EXPECT_EQ(result, (AddProVaultDataResult{"t1", true, 600, 3600}));
    EXPECT_EQ(api->deviceSession(), "S1");
    const auto uploads = bodiesTo("add-new-data");
    ASSERT_EQ(uploads.size(), 2u);
    // The caller's signature is sent as given in the first upload. Only the second one is made by
    // the client, over the fresh challenge.
    EXPECT_EQ(uploads[0].at("deviceChallengeResponse"), "old-signature");
    EXPECT_TRUE(
        signs(json::toQString(uploads[1].at("deviceChallengeResponse").as_string()), "ZnJlc2g=", devicePair.publicKey));

    // Twice expired: one fresh challenge, two uploads, then the failure.
    transport.clearExchanges();
    script.answer("add-new-data", 403, R"({"error":"expired"})");
    script.answer("get-authentication-challenges", 200, R"({"error":"empty_data","deviceChallenge":"ZnJlc2g="})");
    script.answer("add-new-data", 403, R"({"error":"expired"})");
    // "expired" is handled once for each upload. The second time it is an unexpected result, so a
    // server that keeps refusing cannot hold the client in a loop.
    EXPECT_EQ(failureKind(api->addProVaultData("old-signature", "formatP003-v", "spk")), Kind::UnexpectedApiResult);
    EXPECT_EQ(transport.exchangesTo("get-authentication-challenges").size(), 1u);
    EXPECT_EQ(transport.exchangesTo("add-new-data").size(), 2u);

    // The fresh challenge must be a device challenge alone.
    script.answer("add-new-data", 403, R"({"error":"expired"})");
    // This challenge also covers a password, which means that a vault already exists on the
    // server. It is refused as badly formed instead of being signed for a first upload.
    script.answerJson("get-authentication-challenges", 200, fullChallenge());
    EXPECT_THROW(runTaskRethrowing(api->addProVaultData("old-signature", "formatP003-v", "spk")), JsonFormatError);
}

TEST_F(ProApiScriptedTest, AFirstUploadWithoutSessionIsRefusedAndKeepsTheSession) {
    openSession("S0");
    // One answer has everything but the session, the other is empty. An upload without a session
    // is no success, even though a stamp was returned.
    const std::vector<QString> answers{
        R"({"lastUpdatedAt":"t1","allowedToExport":true,"allowedOffline":true})",
        "",
    };
    for (const auto& answer : answers) {
        script.answer("add-new-data", 200, answer);
        EXPECT_EQ(failureKind(api->addProVaultData("signature", "formatP003-v", "spk")), Kind::UnexpectedApiResult);
        // The stored session is replaced only after a valid one has been read, so a failed upload
        // leaves "S0" in place.
        EXPECT_EQ(api->deviceSession(), "S0");
    }
    script.answer("add-new-data", 404, "");
    EXPECT_EQ(failureKind(api->addProVaultData("signature", "formatP003-v", "spk")), Kind::ProServerNotFoundException);
}

}  // namespace
}  // namespace kelvaro::testing
