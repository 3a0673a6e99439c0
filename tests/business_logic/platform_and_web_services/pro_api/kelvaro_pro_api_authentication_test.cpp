// The pro client's authentication against scripted answers: the renewal of the session after a
// 401, the challenges, "authenticate", the held password and disconnect.
#include "pro_api_scripted_fixture.h"

#include <gmock/gmock.h>

namespace kelvaro::testing {
namespace {

using ::testing::ElementsAre;

// A complete answer for getVaultData. Keep needsPasswordBackup in it: the endpoint tests show that
// an answer without that key is refused. The null maxAutolockDelay is a valid value, unlike a
// missing key.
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
    // The description keeps the URL as it was given, spaces and slash included. Cleaning happens
    // when an address is built, so code that compares or stores the description sees the raw text.
    EXPECT_EQ(api->description().serverUrl, " https://pro.example.com/ ");
}

// Follows one renewal from end to end: the 401, a new challenge, "authenticate" with both proofs,
// then the same request again. The caller sees only the final answer.
TEST_F(ProApiScriptedTest, A401RenewsTheSessionOnceAndRepeatsTheRequestWithTheNewOne) {
    openSession("old-session");
    api->setMasterPassword("correct horse");
    // Answers for one endpoint are used in the order they are scripted, so the first request gets
    // this 401 and the repeat gets the 200 below.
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
    // The repeat must be built anew with the renewed session. Sending the first body again would
    // carry "old-session" and be refused once more.
    EXPECT_EQ(sent[1].at("deviceSession"), "new-session");
    // ElementsAre compares in order, so this fixes the order of the keys as well as their names.
    EXPECT_THAT(keysOf(sent[1]), ElementsAre("userEmail", "deviceId", "deviceSession", "appVersion"));

    // The renewal proved the device and the password.
    const auto authentication = bodiesTo("authenticate");
    ASSERT_EQ(authentication.size(), 1u);
    EXPECT_THAT(keysOf(authentication[0]),
                ElementsAre("deviceId", "userEmail", "passwordChallengeResponse", "deviceChallengeResponse"));
    // Has to be the same challenge that scriptRenewal answered with, because the signature below
    // is verified against its text.
    const auto challenge = fullChallenge();
    EXPECT_TRUE(signs(json::toQString(authentication[0].at("deviceChallengeResponse").as_string()),
                      json::toQString(challenge.at("deviceChallenge").as_string()), devicePair.publicKey));
    // Computed here independently with the salts, costs and format that fullChallenge() hands out.
    // If the fixture's challenge changes, these literals must follow it.
    const auto expected = runTaskRethrowing(KelvaroCryptographyV2::computePasswordChallengeResponse(
        "correct horse", "AAECAwQFBgcICQoLDA0ODw==", "EBJSZrSGTqdAATqaPW2sKy==", 1, PasswordEncryptedDataFormat::p003,
        "argon2id13", 8192));
    EXPECT_EQ(json::toQString(authentication[0].at("passwordChallengeResponse").as_string()), expected);
}

// The renewal itself succeeds here, yet the repeated request is refused again. The client must not
// loop: that 401 goes to getVaultData's own reading of the answer, which reports an unexpected
// result after two requests and one renewal.
TEST_F(ProApiScriptedTest, ASecond401IsLeftToTheEndpointWithoutAnotherRenewal) {
    openSession("old-session");
    script.answer("get-vault-data", 401, "");
    scriptRenewal("new-session");
    script.answer("get-vault-data", 401, "");

    EXPECT_EQ(failureKind(api->getVaultData()), ExceptionKind::UnexpectedApiResult);
    EXPECT_EQ(transport.exchangesTo("get-authentication-challenges").size(), 1u);
    EXPECT_EQ(transport.exchangesTo("get-vault-data").size(), 2u);
}

// Both calls are refused with the same stale session. The later one has to join the renewal under
// way, since a second "authenticate" would replace the session the first call is about to use.
TEST_F(ProApiScriptedTest, ConcurrentUnauthorizedCallsShareOneRenewal) {
    openSession("old-session");
    script.answer("url-list", 401, "");
    script.answer("get-authorized-devices", 401, "");
    scriptRenewal("new-session");
    script.answerJson("url-list", 200, boost::json::object{{"urlList", boost::json::array()}});
    script.answerJson("get-authorized-devices", 200, boost::json::object{{"devices", boost::json::array()}});

    // QCoro tasks start when they are called, so creating both before waiting on either leaves the
    // two calls in flight together. Awaiting the first before creating the second would no longer
    // test the sharing.
    auto urls = api->getUrlList();
    auto devices = api->getAuthorizedDevices();
    runTaskRethrowing(std::move(urls));
    runTaskRethrowing(std::move(devices));

    EXPECT_EQ(transport.exchangesTo("get-authentication-challenges").size(), 1u);
    EXPECT_EQ(transport.exchangesTo("authenticate").size(), 1u);
    // back() is the repeat, which must carry the shared new session in both calls.
    EXPECT_EQ(bodiesTo("url-list").back().at("deviceSession"), "new-session");
    EXPECT_EQ(bodiesTo("get-authorized-devices").back().at("deviceSession"), "new-session");
}

// The failure of a shared renewal is handed to each call that waits on it, with the same kind.
// Nobody retries: one "authenticate" is sent, and the refused request is not repeated.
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
    // The refusal also wipes the held password, so a later renewal cannot send the same wrong
    // password again.
    EXPECT_FALSE(api->hasMasterPassword());
}

// A session renewal needs the challenge that covers device and password. The other kind, sent with
// "empty_data", is refused as a programming error before anything reaches "authenticate".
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
    // Without a held password the renewal still goes ahead, with an empty string as the response
    // rather than null or a missing key. Whether that is enough is left to the server.
    EXPECT_EQ(bodiesTo("authenticate").front().at("passwordChallengeResponse"), "");
    EXPECT_EQ(api->deviceSession(), "s1");
}

// Only an answer from the server may cost the user the held password. A dropped connection says
// nothing about the password, so it stays and a later attempt can use it without asking again.
TEST_F(ProApiScriptedTest, TheHeldPasswordIsWipedWhenRefusedAndKeptWhenTheServerIsOutOfReach) {
    api->setMasterPassword("pw");
    transport.dropConnection("get-authentication-challenges");
    EXPECT_EQ(failureKind(api->fullReauth()), ExceptionKind::HttpTransportException);
    EXPECT_TRUE(api->hasMasterPassword());

    // The password is not set again here: this second attempt runs with the one that survived the
    // dropped connection. A "blocked" answer wipes it just as "bad_password" does.
    script.answerJson("get-authentication-challenges", 200, fullChallenge());
    script.answerJson("authenticate", 403,
                      boost::json::object{{"error", "blocked"}, {"nextRetryDate", "2026-01-15T11:00:00.000Z"}});
    EXPECT_EQ(failureKind(api->fullReauth()), ExceptionKind::AuthBlockedException);
    EXPECT_FALSE(api->hasMasterPassword());
}

TEST_F(ProApiScriptedTest, AuthenticationChallengesAreReadByTheirErrorAndKeys) {
    auto full = fullChallenge();
    auto withoutFormat = full;
    // A dataFormat that is missing and one that is null must read alike, as the older
    // deprecatedP002 format, so both variants are built from the full challenge.
    withoutFormat.erase("dataFormat");
    auto nullFormat = full;
    nullFormat["dataFormat"] = nullptr;
    struct Case {
        const char* name;
        int status;
        boost::json::object body;
        // Empty when the call is expected to succeed, which is what failureKind returns when
        // nothing is thrown.
        std::optional<ExceptionKind> failure;
    };
    // The body decides more than the status. With status 200 an unknown error still fails, and a
    // device challenge counts only beside "empty_data". A newEmailAddress is thrown as an
    // exception although the server answered 200.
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

    // The failure table above shows only that these three bodies are accepted. This one checks
    // which format each yields, and that the costs and the algorithm are read the same way in all
    // of them.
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
    } catch (const NewEmailAddressException& e) {
        EXPECT_EQ(e.newEmailAddress, "alice@new.example");
    }
    // No session and no version are sent, because this request is also made when the session has
    // just been refused.
    EXPECT_THAT(keysOf(bodiesTo("get-authentication-challenges").front()), ElementsAre("userEmail", "deviceId"));
}

TEST_F(ProApiScriptedTest, AuthenticateAnswersMapToSessionsOrFailures) {
    struct Case {
        const char* name;
        int status;
        // Raw text rather than a JSON object, so that an empty body can be scripted too.
        QString body;
        std::optional<ExceptionKind> failure;
    };
    // A 400 fails even when its body holds a session. "expired" has no exception of its own here.
    // An error the client does not know is no obstacle if a session comes with it.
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
    // Set by the last case, the only one that succeeds. Its unknown error is not lost but goes to
    // the log, as the next line checks.
    EXPECT_EQ(api->deviceSession(), "s2");
    EXPECT_TRUE(reporter->logs.contains("authenticate error: notice"));

    script.answer("authenticate", 200, "");
    try {
        runTaskRethrowing(api->authenticate("d", "p"));
    } catch (const UnexpectedApiResult& e) {
        // The failure is sent as a report: it names the device, never the user's e-mail.
        EXPECT_EQ(e.context, "when trying to authenticate on device device-1");
    }

    script.answer("authenticate", 403, R"({"error":"blocked","nextRetryDate":"2026-01-15T11:00:00.000Z"})");
    // Drops the lines logged by the cases above, so the check at the end can only be met by this
    // call.
    reporter->logs.clear();
    try {
        runTaskRethrowing(api->authenticate("d", "p"));
        FAIL() << "blocked";
    } catch (const AuthBlockedException& e) {
        // The retry date is read as UTC: 11:00Z stays 11 o'clock whatever the local time zone is.
        EXPECT_EQ(e.nextRetryDate, DateTime::utc(2026, 1, 15, 11));
    }
    EXPECT_TRUE(reporter->logs.contains("authenticate error: blocked"));
}

// Disconnecting is a local matter first: both sessions and the password go even if the server
// never hears of it. The network failure is reported, not thrown, so the caller's clean-up can go
// on.
TEST_F(ProApiScriptedTest, DisconnectClearsEverythingEvenWhenTheServerIsOutOfReach) {
    openSession("s1");
    api->setMasterPassword("pw");
    script.answerJson("get-matching-email-addresses-for-sharing", 200,
                      boost::json::object{{"emails", boost::json::array()}, {"searchSession", "q1"}});
    // The search session comes only with a search answer, so one search is needed before there is
    // something to clear.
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
    // Compares the whole body as text, so an added identity key would fail here. A second
    // disconnect is allowed and sends null instead of leaving the key out.
    EXPECT_EQ(json::writeQString(bodiesTo("disconnect").back()), R"({"deviceSession":null})");
}

}  // namespace
}  // namespace kelvaro::testing
