// The partner connector client: the addresses it calls, how each operation reads the partner's
// answers, and a whole account's life against the fake partner.
#include "business_logic/platform_and_web_services/connector_api/connector_api.h"
#include "business_logic/platform_and_web_services/perso_api/api_test_support.h"
#include "support/fake_partner.h"

#include <gmock/gmock.h>

namespace kelvaro {
namespace {

using testing::runTask;
namespace api = connector_api;

// Has no trailing slash, so the tests can append '/' and a path to get the expected address.
const QString kPartner = QStringLiteral("https://perso.test/partner");

// The outcome with the messages and codes that the connector exceptions carry.
template <class Task, class Show>
QString outcome(Task task, Show show) {
    // Handlers are tried from top to bottom. The two connector exceptions come first because their
    // message or status belongs in the text; below a broader handler that also matches them, that
    // detail would be lost. Whatever the task throws as a std::exception ends as a string, so one
    // table can compare results and failures alike.
    try {
        // A void task has no value to show, so its success is the fixed text "ok". As the other
        // branch is discarded at compile time, callers may pass nullptr as show for such a task.
        if constexpr (std::is_same_v<Task, QCoro::Task<void>>) {
            runTask(std::move(task));
            return QStringLiteral("ok");
        } else {
            return show(runTask(std::move(task)));
        }
    } catch (const ConnectorForbiddenException& e) {
        // The partner's message is optional; "-" stands for a refusal without one.
        return QStringLiteral("forbidden: ") + e.message().value_or("-");
    } catch (const ConnectorAccountConnectionRefusedException& e) {
        return QStringLiteral("refused: ") + QString::number(e.statusCode);
    } catch (const KelvaroException& e) {
        return QString::fromLatin1(e.className());
    } catch (const JsonFormatError&) {
        return QStringLiteral("JsonFormatError");
    } catch (const std::exception& e) {
        return QStringLiteral("error: ") + QString::fromUtf8(e.what());
    }
}

std::vector<SharedFieldStructure> emailField(const QString& address) {
    return {{RequestableField::email, "mail", json::object{{"address", json::stringValue(address)}}}};
}

TEST(ConnectorUrlTest, TheEndpointFollowsTheCleanedPartnerUrl) {
    const std::vector<std::pair<QString, QString>> cases{
        {"https://partner.example/api/", "https://partner.example/api/connect"},
        {" https://partner.example/api ", "https://partner.example/api/connect"},
        {"https://partner.example//", "https://partner.example//connect"},
        {"partner.example:8443", "https://partner.example:8443/connect"},
    };
    for (const auto& [partnerUrl, expected] : cases)
        EXPECT_EQ(api::partnerEndpointUrl(partnerUrl, "connect").toString(QUrl::FullyEncoded), expected);
    // Text that cannot be made into an address throws before any request is made.
    EXPECT_THROW(api::partnerEndpointUrl("::::", "connect"), std::invalid_argument);
}

class ConnectorApiTest : public testing::ScriptedServerTest {
protected:
    // The reporter of the device that calls the partner.
    std::shared_ptr<ErrorReporter> device = reporter.reporter;
};

TEST_F(ConnectorApiTest, EachOperationPostsItsBody) {
    // This one answer serves all five calls. Some operations cannot read an empty body, but
    // outcome() turns their exception into a text that is ignored here, because only the request
    // matters.
    answer(200, "");
    const std::vector<std::pair<std::function<void()>, QString>> cases{
        {[this] {
             outcome(api::createAccount(kPartner, "pw", emailField("a@b.c"), device), [](auto) { return QString(); });
         },
         R"({"password":"pw","data":[{"type":"email","key":"mail","value":{"address":"a@b.c"}}]})"},
        {[this] { outcome(api::connect(kPartner, "u1", "pw", "b1", device), [](auto) { return QString(); }); },
         R"({"userId":"u1","password":"pw","buttonId":"b1"})"},
        {[this] {
             outcome(api::exportAccountWithToken(kPartner, "t1", "new-pw", device), [](auto) { return QString(); });
         },
         R"({"connectionToken":"t1","newPassword":"new-pw"})"},
        {[this] { outcome(api::updateData(kPartner, "u1", "pw", {}, device), nullptr); },
         R"({"userId":"u1","password":"pw","data":[]})"},
        {[this] { outcome(api::deleteAccountAndData(kPartner, "u1", "pw", device), [](auto) { return QString(); }); },
         R"({"userId":"u1","password":"pw"})"},
    };
    // Must stay in the order of the cases above, since the index pairs the two lists.
    const QStringList paths{"create-account", "connect", "export-account", "update-data", "delete-account-and-data"};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Drops the previous call's request, so the count of one and requests[0] belong to this
        // call.
        requests.clear();
        cases[i].first();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].url.toString(), kPartner + '/' + paths[int(i)]);
        // Compared as exact text, so the order of the keys and the absence of spaces are part of
        // what is checked. An empty data list has to be sent as [], not left out.
        EXPECT_EQ(requests[0].body, cases[i].second);
    }
}

TEST_F(ConnectorApiTest, TheButtonIdIsEncodedIntoTheQuery) {
    answer(200, R"({"fields":[{"type":"email","key":"mail"}],"generalConfigVersion":"v3"})");
    // The added slash must not double in the address. The button id mixes a blank, &, =, /, a
    // non-ASCII letter and #, each of which has to be encoded to stay inside the value.
    const auto config = runTask(api::getConnectorButtonConfig(kPartner + "/", "a b&admin=1/é#x", device));
    EXPECT_EQ(config.generalConfigVersion, "v3");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    // The blank becomes %20, & becomes %26, = becomes %3D, / becomes %2F, é becomes its two UTF-8
    // bytes %C3%A9, and # becomes %23.
    EXPECT_EQ(requests[0].url.toString(QUrl::FullyEncoded),
              "https://perso.test/partner/button-config?buttonId=a%20b%26admin%3D1%2F%C3%A9%23x");
    // Decoding gives the original id back. Had & been left bare, "admin" would have become a
    // parameter of its own, and a bare # would have cut off the rest as a fragment.
    EXPECT_EQ(requests[0].query.queryItemValue("buttonId", QUrl::FullyDecoded), "a b&admin=1/é#x");
    EXPECT_FALSE(requests[0].query.hasQueryItem("admin"));
}

// Each operation is wrapped in a lambda that reduces its result to one string, so a single table
// can cover them all.
TEST_F(ConnectorApiTest, EachOperationReadsTheStatusItsOwnWay) {
    // Shows the version and the number of fields, as in "v1 0". The status does not matter to this
    // operation: a 404 with a readable body gives the same result as a 200.
    const auto config = [this] {
        return outcome(api::getConnectorButtonConfig(kPartner, "b1", device), [](const ButtonConfig& c) {
            return c.generalConfigVersion + ' ' + QString::number(c.fields.size());
        });
    };
    // A 403 means refused, and its body must be JSON with the message; plain "Forbidden" is a
    // malformed answer. Other statuses in the table are read for the user id, so a 409 that
    // carries one succeeds.
    const auto create = [this] {
        return outcome(api::createAccount(kPartner, "pw", {}, device), [](const QString& id) { return id; });
    };
    // Reads the body for 200 and also for 400. With 401 and 404 the status alone decides, even
    // when the body holds a complete connection.
    const auto connect = [this] {
        return outcome(api::connect(kPartner, "u1", "pw", "b1", device),
                       [](const ConnectorConnectResult& r) { return r.connectionToken + ' ' + r.redirectionUri; });
    };
    // Only a 200 gives an account here; 204 and 404 fail with the status as the text, even if the
    // body names a user. A missing userData list is read as empty, which gives "u1 0".
    const auto exportAccount = [this] {
        return outcome(api::exportAccountWithToken(kPartner, "t1", "new", device), [](const ImportedAccountData& d) {
            return d.userId + ' ' + QString::number(d.userData.size());
        });
    };
    // Here the body decides and not the status: a 403 with an empty body is "ok", while a 200 with
    // a message is a refusal.
    const auto update = [this] { return outcome(api::updateData(kPartner, "u1", "pw", {}, device), nullptr); };
    // A 401 counts as done without a look at its body, and a 404 is an error even when the body
    // says DONE. With 200 and 202 the deletionStatus in the body is the result.
    const auto remove = [this] {
        return outcome(api::deleteAccountAndData(kPartner, "u1", "pw", device),
                       [](DeletionStatus s) { return toName(s); });
    };
    struct Case {
        std::function<QString()> call;
        int status;
        QString body;
        QString outcome;
    };
    const QString connected = R"({"connectionToken":"t9","redirectionUri":"https://partner.example/in"})";
    const std::vector<Case> cases{
        {config, 200, R"({"fields":[],"generalConfigVersion":"v1"})", "v1 0"},
        {config, 404, R"({"fields":[],"generalConfigVersion":"v1"})", "v1 0"},
        {config, 200, "{}", "JsonFormatError"},
        {config, 200, "", "JsonFormatError"},
        {create, 200, R"({"userId":"u1"})", "u1"},
        {create, 409, R"({"userId":"u1"})", "u1"},
        {create, 403, R"({"message":"Already registered"})", "forbidden: Already registered"},
        {create, 403, "Forbidden", "JsonFormatError"},
        {create, 200, "", "JsonFormatError"},
        {connect, 200, connected, "t9 https://partner.example/in"},
        {connect, 400, connected, "t9 https://partner.example/in"},
        {connect, 400, "{}", "JsonFormatError"},
        {connect, 401, connected, "refused: 401"},
        {connect, 404, "", "refused: 404"},
        {exportAccount, 200,
         R"({"userId":"u1","userData":[{"type":"email","key":"mail","value":{"address":"a@b.c"}}]})", "u1 1"},
        {exportAccount, 200, R"({"userId":"u1"})", "u1 0"},
        {exportAccount, 200, "", "error: No content"},
        {exportAccount, 204, "", "error: 204"},
        {exportAccount, 404, R"({"userId":"u1"})", "error: 404"},
        {update, 200, "", "ok"},
        {update, 403, "", "ok"},
        {update, 200, "{}", "ok"},
        {update, 200, R"({"message":"x"})", "forbidden: x"},
        {update, 200, "garbage", "JsonFormatError"},
        {remove, 401, "garbage", "done"},
        {remove, 404, R"({"deletionStatus":"DONE"})", "error"},
        {remove, 200, R"({"deletionStatus":"PENDING"})", "pending"},
        {remove, 202, R"({"deletionStatus":"DENIED"})", "denied"},
        {remove, 200, R"({"deletionStatus":"CANCELED"})", "canceled"},
        {remove, 200, R"({"deletionStatus":"DONE"})", "done"},
        {remove, 200, R"({"deletionStatus":"ERROR"})", "error"},
    };
    for (const auto& c : cases) {
        answer(c.status, c.body);
        EXPECT_EQ(c.call(), c.outcome) << c.status << " " << c.body.toStdString();
    }
    // Answers the operations understood, including refusals and a deletion that ended in "error",
    // are not reported.
    EXPECT_TRUE(reporter->reports.empty());
}

TEST_F(ConnectorApiTest, DeletionNeverFailsButReportsWhatWentWrong) {
    const auto remove = [this] {
        return outcome(api::deleteAccountAndData(kPartner, "u1", "pw", device),
                       [](DeletionStatus s) { return toName(s); });
    };
    // The status names are matched by exact case: "PENDING" was read in the table above, but
    // "pending" is unknown and becomes an error.
    answer(200, R"({"deletionStatus":"pending"})");
    EXPECT_EQ(remove(), "error");
    answer(200, "{}");
    EXPECT_EQ(remove(), "error");
    // From here on the failure is set for the path rather than by an answer: first no connection
    // at all, then a page of HTML where JSON is expected.
    transport.dropConnection("delete-account-and-data");
    EXPECT_EQ(remove(), "error");
    transport.answerHtml("delete-account-and-data");
    EXPECT_EQ(remove(), "error");

    // Four failed deletions leave five reports, because the HTML answer is reported twice, once by
    // the transport and once by the operation.
    QStringList reported;
    for (const auto& r : reporter->reports) reported << r.storyName;
    // The transport reports the broken server itself before the operation does.
    EXPECT_EQ(reported,
              QStringList({"connector_api.deleteAccountAndData", "connector_api.deleteAccountAndData",
                           "connector_api.deleteAccountAndData", "postForJson", "connector_api.deleteAccountAndData"}));
    // Building the address already throws for this text, and the deletion has to turn that into
    // "error" as well. It runs after the reports were compared, so a report from it is not
    // checked.
    EXPECT_EQ(
        outcome(api::deleteAccountAndData("::::", "u1", "pw", device), [](DeletionStatus s) { return toName(s); }),
        "error");
}

// Values a partner sends that the readers do not know stay out of every failure text.
TEST_F(ConnectorApiTest, UnknownPartnerValuesStayOutOfFailureTexts) {
    answer(200, R"({"deletionStatus":"s3cret"})");
    // Called without outcome(), so an exception would fail the test: the unknown status must come
    // back as an ordinary error result.
    EXPECT_EQ(runTask(api::deleteAccountAndData(kPartner, "u1", "pw", device)), DeletionStatus::error);
    // Fatal, because the next line indexes the first report. The failure still has to be reported,
    // only without the partner's value.
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_FALSE(reporter->reports[0].text.contains("s3cret")) << reporter->reports[0].text.toStdString();

    // The same field goes into both bodies below, whose other parts are well formed, so that the
    // unknown type is what the readers stumble over.
    const QString field = R"({"type":"s3cret","key":"k","mandatory":true,"value":"v"})";
    // Each lambda awaits its operation and drops the result, which gives both reads the common
    // type Task<void>. They are coroutines that capture this, and a coroutine refers to its
    // closure instead of copying it. Keeping the closures in this vector keeps them alive until
    // runTask has finished.
    const std::vector<std::pair<QString, std::function<QCoro::Task<void>()>>> reads{
        {R"({"fields":[)" + field + R"(],"generalConfigVersion":"1"})",
         [this]() -> QCoro::Task<void> { co_await api::getConnectorButtonConfig(kPartner, "b1", device); }},
        {R"({"userId":"u1","userData":[)" + field + "]}",
         [this]() -> QCoro::Task<void> { co_await api::exportAccountWithToken(kPartner, "t1", "new", device); }},
    };
    for (const auto& [body, read] : reads) {
        answer(200, body);
        // Another type of exception passes this handler and fails the test, so the type is checked
        // along with the text.
        try {
            runTask(read());
            ADD_FAILURE() << "an unknown field type is a malformed answer";
        } catch (const JsonFormatError& e) {
            EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
        }
    }
}

TEST_F(ConnectorApiTest, TransportFailuresPropagateFromTheOtherOperations) {
    // Unlike a deletion, which turns a lost connection into a status, connecting lets the
    // exception through to the caller.
    transport.dropConnection("connect");
    EXPECT_EQ(outcome(api::connect(kPartner, "u1", "pw", "b1", device), [](auto) { return QString(); }),
              "HttpTransportException");
    // The body alone would be a valid result, as it was with 409 above. The 502 has to win over
    // it.
    transport.forceStatus("create-account", 502, R"({"userId":"u1"})");
    EXPECT_EQ(outcome(api::createAccount(kPartner, "pw", {}, device), [](auto) { return QString(); }),
              "ServerInternalErrorException");
}

// Every step builds on the state the earlier ones left at the fake partner, so their order
// matters.
TEST(ConnectorPartnerTest, AnAccountsLifeAtTheFakePartner) {
    const std::shared_ptr<ErrorReporter> device = std::make_shared<testing::RecordingErrorReporter>();
    testing::FakeTransport transport;
    const auto installation = transport.install();
    auto partner = std::make_shared<testing::FakePartner>("https://partner.example");
    // The partner is reached below /connector, whereas its own address, from which the login link
    // is built, has no such path. The button must be configured before the client asks for it.
    transport.registerServer(QUrl("https://partner.example/connector"), partner);
    const QString url = "https://partner.example/connector/";
    partner->setButtonConfig("b1", json::object{{"fields", json::array{}}, {"generalConfigVersion", "7"}});

    EXPECT_EQ(runTask(api::getConnectorButtonConfig(url, "b1", device)).generalConfigVersion, "7");
    const QString userId = runTask(api::createAccount(url, "pw1", emailField("a@b.c"), device));
    // A different password but the same e-mail address: the address is what makes the account a
    // duplicate.
    EXPECT_EQ(outcome(api::createAccount(url, "pw2", emailField("a@b.c"), device), [](auto id) { return id; }),
              "forbidden: An account already exists for this e-mail address");
    EXPECT_EQ(outcome(api::connect(url, userId, "wrong", "b1", device), [](auto) { return QString(); }),
              "refused: 401");
    EXPECT_TRUE(runTask(api::connect(url, userId, "pw1", "b1", device))
                    .redirectionUri.startsWith("https://partner.example/login?token="));

    // The partner's link carries a token; the export hands the account over with a new password.
    const QString token = partner->issueConnectionToken(userId);
    // The export also replaces the password: from here on "pw1" is invalid and "pw-new" is the one
    // that works, as the updates below show.
    const auto imported = runTask(api::exportAccountWithToken(url, token, "pw-new", device));
    EXPECT_EQ(imported.userId, userId);
    ASSERT_EQ(imported.userData.size(), 1u);
    EXPECT_EQ(imported.userData[0].type, RequestableField::email);
    // The token was used up by the first export, so a second attempt finds nothing.
    EXPECT_EQ(outcome(api::exportAccountWithToken(url, token, "again", device), [](auto) { return QString(); }),
              "error: 404");

    EXPECT_EQ(outcome(api::updateData(url, userId, "pw1", {}, device), nullptr), "forbidden: Invalid credentials");
    runTask(api::updateData(url, userId, "pw-new", emailField("new@b.c"), device));
    // Still one field after sending a new address, so the update replaced the stored e-mail
    // instead of adding another.
    EXPECT_EQ(partner->account(userId)->data.size(), 1u);

    partner->setDeletionStatus("PENDING");
    EXPECT_EQ(runTask(api::deleteAccountAndData(url, userId, "pw-new", device)), DeletionStatus::pending);
    partner->setDeletionStatus("DONE");
    EXPECT_EQ(runTask(api::deleteAccountAndData(url, userId, "pw-new", device)), DeletionStatus::done);
    // The count is checked as well because "done" alone proves little: the client gives the same
    // result for a 401.
    EXPECT_EQ(partner->accountCount(), 0);
}

}  // namespace
}  // namespace kelvaro
