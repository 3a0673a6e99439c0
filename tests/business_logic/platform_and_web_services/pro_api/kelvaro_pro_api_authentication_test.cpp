// The pro client's authentication against scripted answers: the renewal of the session after a
// 401, the challenges, "authenticate", the held password and disconnect.
#include "pro_api_scripted_fixture.h"

#include <gmock/gmock.h>

namespace kelvaro::testing {
namespace {

using ::testing::ElementsAre;

boost::json::object vaultDataAnswer() {
    boost::json::object o;
    o["encryptedData"] = "formatP003-x";
    o["lastUpdatedAt"] = "2026-01-15T09:00:00.000Z";
    o["sharedVaults"] = boost::json::array();
    o["allowedToExport"] = true;
    o["allowedOffline"] = false;
    o["defaultAutolockDelay"] = 300;
    o["maxAutolockDelay"] = nullptr;
    o["needsPasswordBackup"] = false;
    return o;
}

TEST_F(ProApiScriptedTest, EndpointAddressesCleanTheServerUrlOnce) {
    const std::vector<std::pair<QString, QString>> cases{
        {"https://pro.example.com", "https://pro.example.com/api2/url-list"},
        {"  https://pro.example.com/ ", "https://pro.example.com/api2/url-list"},
        {"https://pro.example.com//", "https://pro.example.com//api2/url-list"},
        {"https://pro.example.com/company/", "https://pro.example.com/company/api2/url-list"},
    };
    for (const auto& [serverUrl, expected] : cases)
        EXPECT_EQ(KelvaroProApi::endpointUrl(serverUrl, "url-list").toString(), expected) << serverUrl.toStdString();

    // The client posts there, and a new server URL takes effect at the next call.
    api->setNewServerUrl(" https://pro.example.com/ ");
    script.answerJson("url-list", 200, boost::json::object{{"urlList", boost::json::array()}});
    runTaskRethrowing(api->getUrlList());
    ASSERT_EQ(transport.exchanges().size(), 1u);
    EXPECT_EQ(transport.exchanges().front().request.url.toString(), "https://pro.example.com/api2/url-list");
    EXPECT_EQ(api->description().serverUrl, " https://pro.example.com/ ");
}

TEST_F(ProApiScriptedTest, A401RenewsTheSessionOnceAndRepeatsTheRequestWithTheNewOne) {
    openSession("old-session");
    api->setMasterPassword("correct horse");
    script.answer("get-vault-data", 401, "");
    scriptRenewal("new-session");
    script.answerJson("get-vault-data", 200, vaultDataAnswer());

    const auto data = runTaskRethrowing(api->getVaultData());

    EXPECT_EQ(data.lastUpdatedAt, "2026-01-15T09:00:00.000Z");
    EXPECT_EQ(data.defaultAutolockDelay, 300);
    EXPECT_EQ(api->deviceSession(), "new-session");
    const auto sent = bodiesTo("get-vault-data");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].at("deviceSession"), "old-session");
    EXPECT_EQ(sent[1].at("deviceSession"), "new-session");
    EXPECT_THAT(keysOf(sent[1]), ElementsAre("userEmail", "deviceId", "deviceSession", "appVersion"));

    // The renewal proved the device and the password.
    const auto authentication = bodiesTo("authenticate");
    ASSERT_EQ(authentication.size(), 1u);
    EXPECT_THAT(keysOf(authentication[0]),
                ElementsAre("deviceId", "userEmail", "passwordChallengeResponse", "deviceChallengeResponse"));
    const auto challenge = fullChallenge();
    EXPECT_TRUE(signs(json::toQString(authentication[0].at("deviceChallengeResponse").as_string()),
                      json::toQString(challenge.at("deviceChallenge").as_string()), devicePair.publicKey));
    const auto expected = runTaskRethrowing(KelvaroCryptographyV2::computePasswordChallengeResponse(
        "correct horse", "AAECAwQFBgcICQoLDA0ODw==", "EBESExQVFhcYGRobHB0eHw==", 1, PasswordEncryptedDataFormat::p003,
        "argon2id13", 8192));
    EXPECT_EQ(json::toQString(authentication[0].at("passwordChallengeResponse").as_string()), expected);
}

TEST_F(ProApiScriptedTest, ASecond401IsLeftToTheEndpointWithoutAnotherRenewal) {
    openSession("old-session");
    script.answer("get-vault-data", 401, "");
    scriptRenewal("new-session");
    script.answer("get-vault-data", 401, "");

    EXPECT_EQ(failureKind(api->getVaultData()), ExceptionKind::UnexpectedApiResult);
    EXPECT_EQ(transport.exchangesTo("get-authentication-challenges").size(), 1u);
    EXPECT_EQ(transport.exchangesTo("get-vault-data").size(), 2u);
}

TEST_F(ProApiScriptedTest, ConcurrentUnauthorizedCallsShareOneRenewal) {
    openSession("old-session");
    script.answer("url-list", 401, "");
    script.answer("get-authorized-devices", 401, "");
    scriptRenewal("new-session");
    script.answerJson("url-list", 200, boost::json::object{{"urlList", boost::json::array()}});
    script.answerJson("get-authorized-devices", 200, boost::json::object{{"devices", boost::json::array()}});

    auto urls = api->getUrlList();
    auto devices = api->getAuthorizedDevices();
    runTaskRethrowing(std::move(urls));
    runTaskRethrowing(std::move(devices));

    EXPECT_EQ(transport.exchangesTo("get-authentication-challenges").size(), 1u);
    EXPECT_EQ(transport.exchangesTo("authenticate").size(), 1u);
    EXPECT_EQ(bodiesTo("url-list").back().at("deviceSession"), "new-session");
    EXPECT_EQ(bodiesTo("get-authorized-devices").back().at("deviceSession"), "new-session");
}

TEST_F(ProApiScriptedTest, ARefusedRenewalFailsEveryWaitingCallOnce) {
    openSession("old-session");
    api->setMasterPassword("wrong password");
    script.answer("url-list", 401, "");
    script.answer("get-authorized-devices", 401, "");
    script.answerJson("get-authentication-challenges", 200, fullChallenge());
    script.answerJson("authenticate", 403, boost::json::object{{"error", "bad_password"}});

    auto urls = api->getUrlList();
    auto devices = api->getAuthorizedDevices();
    EXPECT_EQ(failureKind(std::move(urls)), ExceptionKind::WrongMasterPasswordException);
    EXPECT_EQ(failureKind(std::move(devices)), ExceptionKind::WrongMasterPasswordException);

    EXPECT_EQ(transport.exchangesTo("authenticate").size(), 1u);
    EXPECT_EQ(transport.exchangesTo("url-list").size(), 1u);
    EXPECT_FALSE(api->hasMasterPassword());
}

TEST_F(ProApiScriptedTest, FullReauthNeedsAPasswordChallengeAndSendsAnEmptyResponseWithoutPassword) {
    script.answerJson("get-authentication-challenges", 200,
                      boost::json::object{{"error", "empty_data"}, {"deviceChallenge", "ZA=="}});
    try {
        runTaskRethrowing(api->fullReauth());
        FAIL() << "a device challenge alone cannot renew a session";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Should not reauthenticate with a DeviceChallenge");
    }
    EXPECT_TRUE(transport.exchangesTo("authenticate").empty());

    scriptRenewal("s1");
    runTaskRethrowing(api->fullReauth());
    EXPECT_EQ(bodiesTo("authenticate").front().at("passwordChallengeResponse"), "");
    EXPECT_EQ(api->deviceSession(), "s1");
}

// Only the server's "bad_password" proves the password wrong; wiping it on any other failure
// would make every later renewal send an empty password, which the server counts towards
// blocking the account.
TEST_F(ProApiScriptedTest, OnlyARefusedPasswordIsWiped) {
    const auto refusedWith = [this](const char* error) {
        return [this, error] {
            script.answerJson("get-authentication-challenges", 200, fullChallenge());
            script.answerJson("authenticate", 403,
                              boost::json::object{{"error", error}, {"nextRetryDate", "2026-01-15T11:00:00.000Z"}});
        };
    };
    struct Case {
        const char* name;
        std::function<void()> prepare;
        ExceptionKind failure;
        bool kept;
    };
    const std::vector<Case> cases{
        {"transport failure", [this] { transport.dropConnection("get-authentication-challenges"); },
         ExceptionKind::HttpTransportException, true},
        {"server failure", [this] { transport.forceStatus("get-authentication-challenges", 502); },
         ExceptionKind::ServerInternalErrorException, true},
        {"device revoked",
         [this] {
             script.answerJson("get-authentication-challenges", 403, boost::json::object{{"error", "revoked"}});
         },
         ExceptionKind::ProDeviceRevokedException, true},
        {"expired", refusedWith("expired"), ExceptionKind::UnexpectedApiResult, true},
        {"blocked", refusedWith("blocked"), ExceptionKind::AuthBlockedException, true},
        {"bad device proof", refusedWith("bad_device_challenge_response"), ExceptionKind::BadDeviceChallengeResponse,
         true},
        {"wrong password", refusedWith("bad_password"), ExceptionKind::WrongMasterPasswordException, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        api->setMasterPassword("pw");
        c.prepare();
        EXPECT_EQ(failureKind(api->fullReauth()), c.failure);
        EXPECT_EQ(api->hasMasterPassword(), c.kept);
    }
}

// One "expired" answer used to cost the password: the next renewals then sent an empty one.
TEST_F(ProApiScriptedTest, RenewalsAfterAnExpiredAnswerStillProveThePassword) {
    openSession("s1");
    api->setMasterPassword("correct horse");
    script.answer("url-list", 401, "");
    script.answerJson("get-authentication-challenges", 200, fullChallenge());
    script.answerJson("authenticate", 403, boost::json::object{{"error", "expired"}});
    EXPECT_EQ(failureKind(api->getUrlList()), ExceptionKind::UnexpectedApiResult);

    script.answer("url-list", 401, "");
    scriptRenewal("s2");
    script.answerJson("url-list", 200, boost::json::object{{"urlList", boost::json::array()}});
    runTaskRethrowing(api->getUrlList());

    const auto sent = bodiesTo("authenticate");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].at("passwordChallengeResponse"), sent[1].at("passwordChallengeResponse"));
    EXPECT_NE(sent[1].at("passwordChallengeResponse"), "");
    EXPECT_EQ(api->deviceSession(), "s2");
}

// A call still in flight when the vault locked meets a 401: with neither a session nor a
// password there is nothing to renew with, and an empty password would count as a wrong one.
TEST_F(ProApiScriptedTest, ARenewalAfterTheVaultLockedSendsNothingAndFailsAsLocked) {
    openSession("s1");
    api->setMasterPassword("pw");
    script.answer("url-list", 401, "");
    script.answer("disconnect", 200, "");
    transport.delay("url-list", std::chrono::milliseconds(10));

    auto inFlight = api->getUrlList();
    runTaskRethrowing(api->disconnect());
    delayTimers->advance(std::chrono::milliseconds(10));

    EXPECT_EQ(failureKind(std::move(inFlight)), ExceptionKind::VaultLockedException);
    EXPECT_TRUE(transport.exchangesTo("get-authentication-challenges").empty());
    EXPECT_TRUE(transport.exchangesTo("authenticate").empty());
    EXPECT_EQ(transport.exchangesTo("url-list").size(), 1u);

    // The same when the renewal waited behind another device proof while the vault locked.
    openSession("s2");
    api->setMasterPassword("pw");
    script.answer("url-list", 401, "");
    script.answer("update-device-metadata", 200, "");
    script.answer("disconnect", 200, "");
    transport.delay("update-device-metadata", std::chrono::milliseconds(10));
    auto metadata = api->updateDeviceMetadata("Laptop", "PC", InstallType::msi, "Debian 12");
    auto waiting = api->getUrlList();
    runTaskRethrowing(api->disconnect());
    delayTimers->advance(std::chrono::milliseconds(10));
    runTaskRethrowing(std::move(metadata));

    EXPECT_EQ(failureKind(std::move(waiting)), ExceptionKind::VaultLockedException);
    EXPECT_TRUE(transport.exchangesTo("get-authentication-challenges").empty());
}

// An unlock's renewal during the start-up metadata update: the two device proofs run one after
// the other, never interleaved.
TEST_F(ProApiScriptedTest, DeviceProofsRunOneAtATime) {
    scriptRenewal("s1");
    script.answerJson("update-device-metadata", 403, boost::json::object{{"deviceChallenge", "ZA=="}});
    script.answer("update-device-metadata", 200, "");
    script.answerJson("check-device", 403, boost::json::object{{"deviceChallenge", "ZQ=="}});
    script.answer("check-device", 200, "");

    auto metadata = api->updateDeviceMetadata("Laptop", "PC", InstallType::msi, "Debian 12");
    auto renewal = api->fullReauth();
    auto check = api->checkDevice("123456");
    runTaskRethrowing(std::move(metadata));
    runTaskRethrowing(std::move(renewal));
    runTaskRethrowing(std::move(check));

    std::vector<QString> order;
    for (const auto& exchange : transport.exchanges()) order.push_back(exchange.request.endpoint.section('/', -1));
    EXPECT_THAT(order, ElementsAre("update-device-metadata", "update-device-metadata", "get-authentication-challenges",
                                   "authenticate", "check-device", "check-device"));
    EXPECT_TRUE(reporter->reports.empty());
}

TEST_F(ProApiScriptedTest, AuthenticationChallengesAreReadByTheirErrorAndKeys) {
    auto full = fullChallenge();
    auto withoutFormat = full;
    withoutFormat.erase("dataFormat");
    auto nullFormat = full;
    nullFormat["dataFormat"] = nullptr;
    struct Case {
        const char* name;
        int status;
        boost::json::object body;
        std::optional<ExceptionKind> failure;
    };
    const std::vector<Case> cases{
        {"400", 400, {}, ExceptionKind::UnexpectedApiResult},
        {"404", 404, {}, ExceptionKind::ProServerNotFoundException},
        {"revoked", 403, {{"error", "revoked"}}, ExceptionKind::ProDeviceRevokedException},
        {"revoked by admin", 403, {{"error", "revoked_by_admin"}}, ExceptionKind::RevokedByAdminException},
        {"mail pending", 403, {{"error", "other_authorization_status"}}, ExceptionKind::PendingAuthorizationException},
        {"admin pending",
         403,
         {{"error", "pending_admin_authorization"}},
         ExceptionKind::PendingAdminAuthorizationException},
        {"other error", 200, {{"error", "teapot"}, {"deviceChallenge", "ZA=="}}, ExceptionKind::UnexpectedApiResult},
        {"challenge without empty_data", 200, {{"deviceChallenge", "ZA=="}}, ExceptionKind::UnexpectedApiResult},
        {"new address", 200, {{"newEmailAddress", "alice@new.example"}}, ExceptionKind::NewEmailAddressException},
        {"empty data", 200, {{"error", "empty_data"}, {"deviceChallenge", "ZA=="}}, std::nullopt},
        {"full", 200, full, std::nullopt},
        {"no format", 200, withoutFormat, std::nullopt},
        {"null format", 200, nullFormat, std::nullopt},
    };
    for (const auto& c : cases) {
        script.answerJson("get-authentication-challenges", c.status, c.body);
        EXPECT_EQ(failureKind(api->getAuthenticationChallenges()), c.failure) << c.name;
    }

    script.answerJson("get-authentication-challenges", 200,
                      boost::json::object{{"error", "empty_data"}, {"deviceChallenge", "ZA=="}});
    const auto empty = runTaskRethrowing(api->getAuthenticationChallenges());
    EXPECT_EQ(std::get<DeviceChallenge>(empty).deviceChallenge, "ZA==");

    const std::vector<std::pair<boost::json::object, PasswordEncryptedDataFormat>> formats{
        {full, PasswordEncryptedDataFormat::p003},
        {withoutFormat, PasswordEncryptedDataFormat::deprecatedP002},
        {nullFormat, PasswordEncryptedDataFormat::deprecatedP002},
    };
    for (const auto& [body, format] : formats) {
        script.answerJson("get-authentication-challenges", 200, body);
        const auto challenges = runTaskRethrowing(api->getAuthenticationChallenges());
        const auto& challenge = std::get<DeviceAndPasswordChallenge>(challenges);
        EXPECT_EQ(challenge.dataFormat, format);
        EXPECT_EQ(challenge.cpuCost, 1);
        EXPECT_EQ(challenge.memoryCost, 8192);
        EXPECT_EQ(challenge.derivationAlgorithm, "argon2id13");
    }

    script.answerJson("get-authentication-challenges", 200,
                      boost::json::object{{"newEmailAddress", "alice@new.example"}});
    try {
        runTaskRethrowing(api->getAuthenticationChallenges());
        FAIL() << "a new address is announced by a failure";
    } catch (const NewEmailAddressException& e) {
        EXPECT_EQ(e.newEmailAddress, "alice@new.example");
    }
    EXPECT_THAT(keysOf(bodiesTo("get-authentication-challenges").front()), ElementsAre("userEmail", "deviceId"));
}

TEST_F(ProApiScriptedTest, AuthenticateAnswersMapToSessionsOrFailures) {
    struct Case {
        const char* name;
        int status;
        QString body;
        std::optional<ExceptionKind> failure;
    };
    const std::vector<Case> cases{
        {"400", 400, R"({"deviceSession":"s"})", ExceptionKind::UnexpectedApiResult},
        {"empty", 200, "", ExceptionKind::UnexpectedApiResult},
        {"expired", 403, R"({"error":"expired"})", ExceptionKind::UnexpectedApiResult},
        {"bad password", 403, R"({"error":"bad_password"})", ExceptionKind::WrongMasterPasswordException},
        {"bad device", 403, R"({"error":"bad_device_challenge_response"})", ExceptionKind::BadDeviceChallengeResponse},
        {"no session", 200, R"({})", ExceptionKind::UnexpectedApiResult},
        {"unknown error beside a session", 200, R"({"error":"notice","deviceSession":"s2"})", std::nullopt},
    };
    for (const auto& c : cases) {
        script.answer("authenticate", c.status, c.body);
        EXPECT_EQ(failureKind(api->authenticate("d", "p")), c.failure) << c.name;
    }
    EXPECT_EQ(api->deviceSession(), "s2");
    // A value outside the known ones is logged by its size only: a server may put anything there.
    EXPECT_TRUE(reporter->logs.contains("authenticate error: unknown value of 6 characters"));

    script.answer("authenticate", 200, "");
    try {
        runTaskRethrowing(api->authenticate("d", "p"));
        FAIL() << "an empty answer is unexpected";
    } catch (const UnexpectedApiResult& e) {
        // The e-mail address stays out of the text.
        EXPECT_EQ(e.context, "when trying to authenticate on device device-1");
    }

    script.answer("authenticate", 403, R"({"error":"blocked","nextRetryDate":"2026-01-15T11:00:00.000Z"})");
    reporter->logs.clear();
    try {
        runTaskRethrowing(api->authenticate("d", "p"));
        FAIL() << "blocked";
    } catch (const AuthBlockedException& e) {
        EXPECT_EQ(e.nextRetryDate, DateTime::utc(2026, 1, 15, 11));
    }
    EXPECT_TRUE(reporter->logs.contains("authenticate error: blocked"));
}

TEST_F(ProApiScriptedTest, DisconnectClearsEverythingEvenWhenTheServerIsOutOfReach) {
    openSession("s1");
    api->setMasterPassword("pw");
    script.answerJson("get-matching-email-addresses-for-sharing", 200,
                      boost::json::object{{"emails", boost::json::array()}, {"searchSession", "q1"}});
    runTaskRethrowing(api->getMatchingEmailAddressesForSharing("bo"));
    ASSERT_EQ(api->searchSession(), "q1");

    transport.dropConnection("disconnect");
    runTaskRethrowing(api->disconnect());

    EXPECT_FALSE(api->deviceSession());
    EXPECT_FALSE(api->searchSession());
    EXPECT_FALSE(api->hasMasterPassword());
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports.front().storyName, "KelvaroProApiAuthentication.disconnect");

    // It carries the session alone, null once there is none.
    script.answer("disconnect", 200, "");
    runTaskRethrowing(api->disconnect());
    EXPECT_EQ(json::writeQString(bodiesTo("disconnect").back()), R"({"deviceSession":null})");
}

}  // namespace
}  // namespace kelvaro::testing
