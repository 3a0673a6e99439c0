#include "business_logic/platform_and_web_services/error_reporter/sentry_error_reporter.h"

#include "business_logic/platform_and_web_services/error_reporter/loopback_reporting_service.h"
#include "business_logic/platform_and_web_services/error_reporter/network_io_failure.h"
#include "business_logic/platform_and_web_services/error_reporter/sentry_client.h"
#include "business_logic/platform_and_web_services/files/run_checked.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"

#include <boost/json.hpp>

#include <gmock/gmock.h>

namespace kelvaro::testing {
namespace {

namespace bj = boost::json;

const QString kKey = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kUuid = QStringLiteral("6f1c2a4e-1d2b-4c3d-8e9f-0a1b2c3d4e5f");
const QString kTrace = QStringLiteral(" 0# kelvaro::storyX() at /src/story.cpp:12\n 1# main at /src/main.cpp:3\n");

struct Envelope {
    bj::object header;
    bj::object item;
    bj::object event;
};

Envelope parseEnvelope(const QByteArray& body) {
    const QList<QByteArray> lines = body.split('\n');
    EXPECT_GE(lines.size(), 3);
    Envelope e;
    e.header = json::parse(lines.value(0).toStdString()).as_object();
    e.item = json::parse(lines.value(1).toStdString()).as_object();
    e.event = json::parse(lines.value(2).toStdString()).as_object();
    EXPECT_EQ(e.item.at("length").to_number<qsizetype>(), lines.value(2).size());
    return e;
}

QString text(const bj::value& v) {
    return json::toQString(v.as_string());
}

class SentryErrorReporterTest : public ::testing::Test {
protected:
    SentryErrorReporterTest() { KelvaroCorePlatform::setInstance(platform); }
    ~SentryErrorReporterTest() override { KelvaroCorePlatform::setInstance(nullptr); }

    QString dsn() const { return QStringLiteral("http://%1@127.0.0.1:%2/42").arg(kKey).arg(server.port); }

    std::shared_ptr<SentryClient> makeClient(const QString& dsnText) {
        return std::make_shared<SentryClient>(
            SentryClientOptions{dsnText, QStringLiteral("3.2.1"), QStringLiteral("linux-prod"), 100});
    }
    void start() {
        client->setUser(kUuid);
        reporter->start(client);
    }
    // Reports and waits until the post, if any, has ended.
    void report(std::exception_ptr error, const QString& story = QStringLiteral("storyX"),
                std::optional<LogLevel> level = std::nullopt) {
        if (level)
            reporter->reportException(kTrace, story, error, *level);
        else
            reporter->reportException(kTrace, story, error);
        runChecked(client->flush());
    }
    Envelope onlyPost() {
        EXPECT_EQ(server.received.size(), 1u);
        if (server.received.empty()) return {};
        return parseEnvelope(server.received.front().body);
    }

    RecordingHttpServer server;
    std::shared_ptr<LoopbackPlatform> platform = std::make_shared<LoopbackPlatform>();
    QStringList lines;
    bool resumed = true;
    std::shared_ptr<SentryErrorReporter> reporter = std::make_shared<SentryErrorReporter>(
        SentryErrorReporter::Options{[this](const QString& line) { lines.append(line); },
                                     QStringLiteral("kelvaro.test"), [this] { return resumed; }});
    std::shared_ptr<SentryClient> client = makeClient(dsn());
};

TEST_F(SentryErrorReporterTest, ProgrammingErrorIsPostedOnceWithItsContext) {
    reporter->addLog(QStringLiteral("before start"));
    start();
    reporter->addLog(QStringLiteral("storyOpenVault"));
    report(std::make_exception_ptr(ProServerNotFoundException()), QStringLiteral("storyOpenVault"), LogLevel::warning);

    ASSERT_EQ(server.received.size(), 1u);
    const auto& post = server.received.front();
    EXPECT_EQ(post.method, QHttpServerRequest::Method::Post);
    EXPECT_EQ(post.path, QStringLiteral("/api/42/envelope/"));
    EXPECT_EQ(post.headers.value("content-type"), "application/x-sentry-envelope");
    EXPECT_THAT(post.headers.value("x-sentry-auth").toStdString(),
                ::testing::AllOf(::testing::HasSubstr("sentry_version=7"),
                                 ::testing::HasSubstr("sentry_key=" + kKey.toStdString())));

    const Envelope e = onlyPost();
    EXPECT_EQ(text(e.header.at("dsn")), dsn());
    EXPECT_EQ(e.header.at("event_id"), e.event.at("event_id"));
    EXPECT_EQ(e.item.at("type"), "event");
    EXPECT_EQ(e.event.at("tags").at("storyName"), "storyOpenVault");
    EXPECT_EQ(e.event.at("level"), "warning");
    EXPECT_EQ(e.event.at("release"), "3.2.1");
    EXPECT_EQ(e.event.at("environment"), "linux-prod");
    EXPECT_EQ(text(e.event.at("user").at("id")), kUuid);
    const auto& thrown = e.event.at("exception").at("values").at(0);
    EXPECT_EQ(thrown.at("type"), "ProServerNotFoundException");
    EXPECT_EQ(thrown.at("value"), "ProServerNotFoundException");
    const auto& frames = thrown.at("stacktrace").at("frames").as_array();
    ASSERT_EQ(frames.size(), 2u);  // oldest call first
    EXPECT_EQ(frames.at(0).at("function"), "main");
    EXPECT_EQ(frames.at(1).at("filename"), "/src/story.cpp");
    EXPECT_EQ(frames.at(1).at("lineno"), 12);
    // Only breadcrumbs added after the start travel with the event.
    const auto& crumbs = e.event.at("breadcrumbs").at("values").as_array();
    ASSERT_EQ(crumbs.size(), 1u);
    EXPECT_EQ(crumbs.at(0).at("message"), "storyOpenVault");

    // Through the companion's proxied request, within three seconds.
    ASSERT_EQ(platform->requests.size(), 1u);
    const NativeRequest& sent = platform->requests.front();
    EXPECT_EQ(sent.method, QStringLiteral("POST"));
    EXPECT_EQ(sent.timeoutSeconds, 3);
    EXPECT_EQ(sent.host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(sent.port, server.port);
    EXPECT_FALSE(sent.data);
    EXPECT_FALSE(sent.acceptHeader);
    EXPECT_TRUE(sent.responseHeadersToFetch.isEmpty());

    EXPECT_EQ(lines, (QStringList{"Log: before start", "Log: storyOpenVault",
                                  "PROGRAMMING ERROR: ProServerNotFoundException\n" + kTrace}));
}

TEST_F(SentryErrorReporterTest, DefaultLevelIsError) {
    start();
    report(std::make_exception_ptr(std::runtime_error("boom")));
    const Envelope e = onlyPost();
    EXPECT_EQ(e.event.at("level"), "error");
    EXPECT_EQ(e.event.at("exception").at("values").at(0).at("type"), "std::runtime_error");
}

TEST_F(SentryErrorReporterTest, UserExceptionIsLoggedAndNeverSent) {
    start();
    for (const bool isResumed : {true, false}) {
        resumed = isResumed;
        report(std::make_exception_ptr(WrongMasterPasswordException()));
    }
    EXPECT_TRUE(server.received.empty());
    EXPECT_TRUE(platform->requests.empty());
    EXPECT_EQ(lines, QStringList(2, QStringLiteral("USER ERROR: WrongMasterPasswordException")));
}

// Which failures are sent, and the local line each leaves.
TEST_F(SentryErrorReporterTest, Classification) {
    struct Case {
        const char* name;
        std::exception_ptr error;
        bool resumed;
        bool started;
        QString line;
        size_t posts;
    };
    const auto sie = [](const char* url) {
        return std::make_exception_ptr(ServerInternalErrorException(502, QStringLiteral("Bad gateway"), url));
    };
    const QString programming = "PROGRAMMING ERROR: ProServerNotFoundException\n" + kTrace;
    const std::vector<Case> cases{
        {"programming error", std::make_exception_ptr(ProServerNotFoundException()), true, true, programming, 1},
        {"application not resumed", std::make_exception_ptr(ProServerNotFoundException()), false, true, programming, 0},
        {"client not started", std::make_exception_ptr(ProServerNotFoundException()), true, false, programming, 0},
        {"server error of the product", sie("https://api.kelvaro.test/get-perso-vault-events"), true, true,
         "PROGRAMMING ERROR: ServerInternalErrorException: https://api.kelvaro.test/get-perso-vault-events returned "
         "502, text of 11 characters\n" +
             kTrace,
         1},
        {"server error of a company", sie("https://vault.company.example/api"), true, true,
         "PROGRAMMING ERROR: ServerInternalErrorException: https://vault.company.example/api returned 502, text of "
         "11 characters\n" +
             kTrace,
         0},
        {"server error of a look-alike domain", sie("https://notkelvaro.test/api"), true, true,
         "PROGRAMMING ERROR: ServerInternalErrorException: https://notkelvaro.test/api returned 502, text of 11 "
         "characters\n" +
             kTrace,
         0},
        {"socket failure", std::make_exception_ptr(NetworkIoFailure(NetworkIoFailure::Kind::socket, "reset")), true,
         true, "FRAMEWORK ERROR: reset\n" + kTrace, 0},
        {"TLS failure", std::make_exception_ptr(NetworkIoFailure(NetworkIoFailure::Kind::tls, "bad cert")), true, true,
         "FRAMEWORK ERROR: bad cert\n" + kTrace, 0},
        {"other framework error", std::make_exception_ptr(std::out_of_range("index")), true, true,
         "FRAMEWORK ERROR: index\n" + kTrace, 1},
        {"transport failure", std::make_exception_ptr(HttpTransportException("GET", "https://x", "down")), true, true,
         "USER ERROR: HttpTransportException: GET request to https://x threw down", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.received.clear();
        lines.clear();
        reporter = std::make_shared<SentryErrorReporter>(
            SentryErrorReporter::Options{[this](const QString& line) { lines.append(line); },
                                         QStringLiteral("kelvaro.test"), [this] { return resumed; }});
        resumed = c.resumed;
        if (c.started) start();
        report(c.error);
        EXPECT_EQ(lines, QStringList{c.line});
        EXPECT_EQ(server.received.size(), c.posts);
    }
}

// A failing server may echo codes, tokens or ciphertext in its body: only its shape leaves.
TEST_F(SentryErrorReporterTest, ServerBodiesLeaveOnlyAsTheirShape) {
    start();
    const QString html = QStringLiteral("<!DOCTYPE html><html><body>Internal error; session=") + QString(64, u'S') +
                         QStringLiteral("</body></html>");
    const QString echoed = QStringLiteral(R"({"syncAuthCode":"SSSSSSSS","error":"boom"})");
    const std::vector<std::pair<QString, QString>> cases{
        {html, "HTML page of " + QString::number(html.size()) + " characters"},
        {echoed, "JSON object with keys syncAuthCode, error"},
    };
    for (const auto& [body, shape] : cases) {
        server.received.clear();
        report(
            std::make_exception_ptr(ServerInternalErrorException(500, body, "https://kelvaro.test/get-perso-vault")));
        const QString value = text(onlyPost().event.at("exception").at("values").at(0).at("value"));
        EXPECT_EQ(value, "ServerInternalErrorException: https://kelvaro.test/get-perso-vault returned 500, " + shape);
        EXPECT_FALSE(server.received.front().body.contains("SSSS"));
    }
}

// Whoever wrote the text, an address in a breadcrumb, a local line or a sent failure loses
// its user-info (a password) and its query (tokens, codes). A line written straight to the local
// log is that line alone: no "Log: " in front of it.
TEST_F(SentryErrorReporterTest, AddressesLoseUserInfoAndQueryEverywhere) {
    start();
    reporter->addLog(QStringLiteral("GET https://me:s3cret@site.example/p?code=c0de42 -> 401"));
    reporter->writeLocalLog(QStringLiteral("GET https://me:s3cret@site.example/q?code=c0de42 -> error boom"));
    report(std::make_exception_ptr(std::runtime_error("fetch https://me:s3cret@kelvaro.test/x?token=t0ken failed")));
    report(std::make_exception_ptr(ServerInternalErrorException(500, "{}", "https://kelvaro.test/y?token=t0ken")));

    ASSERT_EQ(server.received.size(), 2u);
    QStringList texts = lines;
    for (const auto& post : server.received) texts.append(QString::fromUtf8(post.body));
    for (const QString& t : texts) {
        EXPECT_FALSE(t.contains("s3cret") || t.contains("t0ken") || t.contains("c0de42")) << t.toStdString();
    }
    EXPECT_EQ(lines.mid(0, 2),
              (QStringList{"Log: GET https://site.example/p -> 401", "GET https://site.example/q -> error boom"}));
    const Envelope last = parseEnvelope(server.received.back().body);
    EXPECT_EQ(text(last.event.at("exception").at("values").at(0).at("value")),
              "ServerInternalErrorException: https://kelvaro.test/y returned 500, JSON object without keys");
}

TEST_F(SentryErrorReporterTest, FailingLogWriteNeverReachesTheCaller) {
    reporter = std::make_shared<SentryErrorReporter>(
        SentryErrorReporter::Options{[](const QString&) { throw std::runtime_error("disk full"); },
                                     QStringLiteral("kelvaro.test"), [] { return true; }});
    start();
    EXPECT_NO_THROW(reporter->addLog(QStringLiteral("storyX")));
    EXPECT_NO_THROW(report(std::make_exception_ptr(ProServerNotFoundException())));
    EXPECT_EQ(server.received.size(), 1u);  // sending does not depend on the log
}

TEST_F(SentryErrorReporterTest, FailedSendsStayInTheClient) {
    start();
    platform->failWith = QStringLiteral("connection refused");
    report(std::make_exception_ptr(ProServerNotFoundException()));
    EXPECT_EQ(platform->requests.size(), 1u);
    EXPECT_EQ(lines.size(), 1);  // the failed send is not reported again
}

TEST_F(SentryErrorReporterTest, EmptyDsnSendsNothing) {
    client = makeClient(QString());
    EXPECT_FALSE(client->isEnabled());
    start();
    report(std::make_exception_ptr(ProServerNotFoundException()));
    EXPECT_TRUE(platform->requests.empty());
    EXPECT_EQ(lines.size(), 1);
}

}  // namespace
}  // namespace kelvaro::testing
