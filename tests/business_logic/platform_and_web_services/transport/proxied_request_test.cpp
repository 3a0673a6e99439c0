// The transport against a scripted companion: the request maps it sends, how it reads the
// answers, and what it logs and reports.
#include "business_logic/platform_and_web_services/transport/proxied_request.h"
#include "business_logic/platform_and_web_services/transport/request_outcomes.h"
#include "business_logic/platform_and_web_services/error_reporter/sentry_error_reporter.h"
#include "foundation/exceptions/exceptions.h"
#include "kelvaro_core_platform_interface/companion_errors.h"
#include "kelvaro_core_platform_interface/method_channel_kelvaro_core.h"
#include "support/fake_channel.h"
#include "support/recording_error_reporter.h"

#include <gmock/gmock.h>

namespace kelvaro {
namespace {

using testing::FakeChannel;
using testing::runTaskRethrowing;

// The one channel method these tests script and inspect. An answer set for it is used for each
// later call until another is set, so a test can script once and send several requests.
const QString kMethod = QStringLiteral("makeProxiedNativeRequest");

// Gives the body twice, as text and as its UTF-8 bytes, so that the same answer serves the JSON
// requests and getBytes.
ChannelMap httpAnswer(int status, const QString& body = {}) {
    return {{"success", true},
            {"responseStatusCode", status},
            {"responseContent", body},
            {"responseContentAsBytes", body.toUtf8()}};
}

// Puts the method-channel platform on top of the fake channel, so a request runs through the real
// transport and ends in the scripted answer. The platform instance is shared by the whole process,
// which is why it is set up and taken down around each test.
class ProxiedRequestTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the messenger already exists although native
    // is declared further down.
    ProxiedRequestTest() { MethodChannelKelvaroCore::registerWith(native.messenger()); }
    // Runs before native is destroyed. Without it the process-wide instance would remain set after
    // the channel it was registered with has gone.
    ~ProxiedRequestTest() override { KelvaroCorePlatform::setInstance(nullptr); }

    // The requests, with their lines into this test's local log.
    QCoro::Task<KelvaroApiResponse> postForJSON(QUrl url, boost::json::object body) {
        // The recording reporter is handed over with the request, so the log lines and reports
        // checked below are those of this very call.
        return ProxiedRequest::postForJSON(std::move(url), std::move(body), reporter.reporter);
    }
    QCoro::Task<KelvaroApiResponse> getForJSON(QUrl url) {
        return ProxiedRequest::getForJSON(std::move(url), reporter.reporter);
    }

    FakeChannel native;
    // Must stay declared before localLog, which binds a reference into this reporter; members are
    // initialised in the order of their declaration.
    testing::ScopedRecordingReporter reporter;
    // The lines the transport wrote to the local log of the device.
    QStringList& localLog = reporter.reporter->localLines;
};

// Compares the complete argument map of each operation, so a missing key, an extra key or a
// changed default fails the test. Values that do not apply are sent as null entries and are not
// left out.
TEST_F(ProxiedRequestTest, EachOperationDescribesItsRequest) {
    // Set once for the four cases. The empty JSON object satisfies the JSON requests, and the
    // results of all four are ignored, as only the arguments sent matter here.
    native.answer(kMethod, httpAnswer(200, "{}"));
    // Both JSON requests carry this header, even the GET that has no data; the bytes and header
    // requests send an empty map.
    const ChannelMap json{{"Content-Type", "application/json; Charset=UTF-8"}};
    struct Case {
        const char* name;
        std::function<void()> run;
        ChannelMap expected;
    };
    // The path keeps its query with the percent-encoding untouched, so %C3%A9 is not decoded. A
    // port missing from the address comes from the scheme, 443 for https and 80 for http, while an
    // explicit 8080 is kept. An address without a path sends an empty one, not a slash. The header
    // check waits 10 seconds where the others wait 30.
    const std::vector<Case> cases{
        {"POST with a query",
         [this] {
             runTaskRethrowing(
                 postForJSON(QUrl("https://api.example.org/v1/get-x?a=1&b=%C3%A9"), {{"appVersion", "6.0.0"}}));
         },
         {{"host", "api.example.org"},
          {"scheme", "https"},
          {"path", "/v1/get-x?a=1&b=%C3%A9"},
          {"port", 443},
          {"method", "POST"},
          {"data", R"({"appVersion":"6.0.0"})"},
          {"dataBytes", ChannelValue()},
          {"acceptHeader", "application/json"},
          {"timeoutSeconds", 30},
          {"headers", json},
          {"responseHeadersToFetch", ChannelList{}}}},
        {"GET on its own port",
         [this] { runTaskRethrowing(getForJSON(QUrl("http://partner.example:8080/button-config?buttonId=b1"))); },
         {{"host", "partner.example"},
          {"scheme", "http"},
          {"path", "/button-config?buttonId=b1"},
          {"port", 8080},
          {"method", "GET"},
          {"data", ChannelValue()},
          {"dataBytes", ChannelValue()},
          {"acceptHeader", "application/json"},
          {"timeoutSeconds", 30},
          {"headers", json},
          {"responseHeadersToFetch", ChannelList{}}}},
        {"bytes",
         [] { runTaskRethrowing(ProxiedRequest::getBytes(QUrl("http://docs.example/guide.pdf"))); },
         {{"host", "docs.example"},
          {"scheme", "http"},
          {"path", "/guide.pdf"},
          {"port", 80},
          {"method", "GET"},
          {"data", ChannelValue()},
          {"dataBytes", ChannelValue()},
          {"acceptHeader", ChannelValue()},
          {"timeoutSeconds", 30},
          {"headers", ChannelMap{}},
          {"responseHeadersToFetch", ChannelList{}}}},
        {"headers",
         [] { runTaskRethrowing(ProxiedRequest::isHTTPBasicUrl(QUrl("https://intranet.example"))); },
         {{"host", "intranet.example"},
          {"scheme", "https"},
          {"path", ""},
          {"port", 443},
          {"method", "HEAD"},
          {"data", ChannelValue()},
          {"dataBytes", ChannelValue()},
          {"acceptHeader", ChannelValue()},
          {"timeoutSeconds", 10},
          {"headers", ChannelMap{}},
          {"responseHeadersToFetch", ChannelList{"WWW-Authenticate"}}}},
    };
    for (const auto& c : cases) {
        // Forgets the call of the previous case, so that the single call expected below is the one
        // made by this case. The scripted answer stays in place.
        native.clearCalls();
        c.run();
        EXPECT_EQ(native.onlyArgumentsOf(kMethod), c.expected) << c.name;
    }
}

// An answer can claim success and still carry an error text. The caller then gets its response as
// usual, and the contradiction shows up only as a report.
TEST_F(ProxiedRequestTest, AnErrorBesideASuccessfulAnswerIsReportedAndTheAnswerKept) {
    auto answer = httpAnswer(200, R"({"ok":true})");
    answer.insert("error", "connection reset after the headers");
    native.answer(kMethod, answer);
    const QUrl url("https://api.example.org/v1/ping");

    const auto response = runTaskRethrowing(postForJSON(url, {}));

    EXPECT_EQ(response.body, R"({"ok":true})");
    ASSERT_EQ(reporter->reports.size(), 1u);
    // The story name is that of the shared JSON request code, not of the POST entry point called
    // above.
    EXPECT_EQ(reporter->reports.front().storyName, "NativeProxiedHttpRequest.requestForJSON");
    EXPECT_EQ(reporter->reports.front().text,
              "NativeProxiedHttpRequest.requestForJSON https://api.example.org/v1/ping returned success 200, but it "
              "contained an error: connection reset after the headers");
    // A note of the network layer: logged, never sent.
    EXPECT_FALSE(SentryErrorReporter::isSendable(reporter->reports.front().error, QStringLiteral("example.org")));

    // An empty error text is no error.
    reporter->reports.clear();
    answer.insert("error", "");
    native.answer(kMethod, answer);
    runTaskRethrowing(postForJSON(url, {}));
    EXPECT_TRUE(reporter->reports.empty());
}

// Three shapes of answer mean that no HTTP answer came: success is false, success is true but the
// status is 0, or success is missing altogether. Each has to end in the same exception, with the
// companion's error text inside it.
TEST_F(ProxiedRequestTest, NoHttpAnswerIsATransportFailureWithItsLine) {
    const QUrl url("https://api.example.org/v1/sync?since=4");
    const std::vector<ChannelMap> answers{
        {{"success", false}, {"error", "Host api.example.org not found"}},
        {{"success", true}, {"responseStatusCode", 0}, {"error", "Host api.example.org not found"}},
        {{"error", "Host api.example.org not found"}},
    };
    for (const auto& answer : answers) {
        // The log belongs to the fixture and grows over the loop; cleared here, it can be compared
        // below with exactly one line.
        localLog.clear();
        native.answer(kMethod, answer);
        try {
            runTaskRethrowing(getForJSON(url));
            FAIL() << "no answer arrived";
        } catch (const HttpTransportException& e) {
            // The address as logs may show it: no query.
            EXPECT_EQ(e.toString(),
                      "HttpTransportException: GET request to https://api.example.org/v1/sync "
                      "threw Host api.example.org not found");
        }
        // The line is made of the method, the address without "?since=4", and the exception's own
        // text, which names the address a second time, again without the query.
        EXPECT_EQ(localLog, QStringList{"GET https://api.example.org/v1/sync -> error HttpTransportException: "
                                        "GET request to https://api.example.org/v1/sync threw Host "
                                        "api.example.org not found"});
        // A request the network did not carry is logged on the device but makes no report.
        EXPECT_TRUE(reporter->reports.empty());
    }
}

// What the connectivity is judged from where the platform cannot tell: any status, even a
// broken server's, is an answer; only a request the network did not carry is none. The origin
// holds no path, query or credentials.
TEST_F(ProxiedRequestTest, EachJsonRequestTellsWhetherTheNetworkAnsweredIt) {
    // Declared before the listener, so it is destroyed after it; the callback writes into this
    // vector by reference.
    std::vector<RequestOutcome> heard;
    // The outcomes are announced through one object for the process, not through the reporter. The
    // returned handle is kept in a variable until the end of the test.
    const auto listening = RequestOutcomes::instance().listen([&](const RequestOutcome& o) { heard.push_back(o); });
    const struct {
        const char* name;
        ChannelValue answer;
        std::optional<bool> answered;  // none: nothing told
    } cases[] = {
        {"ok", httpAnswer(200, "{}"), true},
        {"refused by the server", httpAnswer(403, "{}"), true},
        {"broken server", httpAnswer(503, "down"), true},
        {"connection refused", ChannelMap{{"success", false}, {"error", "Connection refused"}}, false},
        {"time-out", ChannelMap{{"success", false}, {"error", "The request timed out after 30 seconds"}}, false},
        {"the companion answered nothing", ChannelValue(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        native.answer(kMethod, c.answer);
        // Some of these answers make the request throw and others do not. Either way is accepted,
        // because the test looks only at what the listener heard.
        try {
            // The address has credentials, a port, a path and a query, so the origin expected
            // below shows which parts survive: scheme, host and port 8443.
            runTaskRethrowing(postForJSON(QUrl("https://me:pw@api.example.org:8443/v1/sync?since=4"), {}));
        } catch (...) {
        }
        // A null reply says something about the companion and nothing about the network, so
        // neither true nor false may be told.
        if (!c.answered) {
            EXPECT_TRUE(heard.empty());
            continue;
        }
        // Exactly one outcome for each request. The assertion also stops the test before heard[0]
        // is read from an empty vector.
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].answered, *c.answered);
        EXPECT_EQ(heard[0].origin, QUrl("https://api.example.org:8443"));
    }
}

// A failure of the companion itself is kept apart from a failure of the network: the caller sees
// the original exception type, not HttpTransportException. A null reply gives CompanionError, an
// error reply ChannelErrorReply.
TEST_F(ProxiedRequestTest, CompanionFailuresPropagateUnchangedAndAreLogged) {
    const QUrl url("https://api.example.org/v1/x");
    native.answer(kMethod, ChannelValue());
    EXPECT_THROW(runTaskRethrowing(postForJSON(url, {})), CompanionError);
    native.replyError(kMethod, "native_crash", "boom");
    EXPECT_THROW(runTaskRethrowing(postForJSON(url, {})), ChannelErrorReply);
    // The log is not cleared between the two requests, so entry 0 belongs to the null reply and
    // entry 1 to the error reply.
    ASSERT_EQ(localLog.size(), 2);
    EXPECT_TRUE(localLog[0].startsWith("POST https://api.example.org/v1/x -> error "));
    EXPECT_TRUE(localLog[1].startsWith("POST https://api.example.org/v1/x -> error "));
    // The lines go straight to the local log; no breadcrumb is left for them.
    EXPECT_TRUE(reporter->logs.isEmpty());
}

TEST_F(ProxiedRequestTest, WithoutACompanionJsonRequestsAreUnimplementedAndLogged) {
    // Takes away the platform the fixture has just installed, as if the program ran without a
    // companion.
    KelvaroCorePlatform::setInstance(nullptr);
    const QUrl url("https://api.example.org/v1/x");
    EXPECT_THROW(runTaskRethrowing(getForJSON(url)), UnimplementedOperationError);
    // For this exception the line ends with a bare name, which differs from the C++ type caught
    // above; a text comparison must use the logged name.
    EXPECT_EQ(localLog, QStringList{"GET https://api.example.org/v1/x -> error UnimplementedError"});
    localLog.clear();
    // The same exception as for the JSON request, but without a line in the log.
    EXPECT_THROW(runTaskRethrowing(ProxiedRequest::getBytes(url)), UnimplementedOperationError);
    EXPECT_TRUE(localLog.isEmpty());
    // The header check does not let the exception through; without a companion its result is
    // simply false.
    EXPECT_FALSE(runTaskRethrowing(ProxiedRequest::isHTTPBasicUrl(url)));
}

// getBytes does not judge the status: the body of a 404 page is returned like that of any other
// answer, so a caller cannot tell from the result that the document was missing. It throws only
// when there was no HTTP answer.
TEST_F(ProxiedRequestTest, GetBytesGivesTheBodyOfAnyAnswerAndFailsWithoutOne) {
    const QUrl url("https://docs.example/missing.pdf");
    native.answer(kMethod, httpAnswer(404, "<html>gone</html>"));
    EXPECT_EQ(runTaskRethrowing(ProxiedRequest::getBytes(url)), QByteArray("<html>gone</html>"));
    native.answer(kMethod, ChannelMap{{"success", false}, {"error", "timed out"}});
    try {
        runTaskRethrowing(ProxiedRequest::getBytes(url));
        FAIL() << "no answer arrived";
    } catch (const HttpTransportException& e) {
        EXPECT_EQ(e.method, "GET");
        // The exception keeps the companion's text as it came; the method and address are added
        // only by toString.
        EXPECT_EQ(e.error, "timed out");
    }
    // getBytes is given no reporter, and its failure leaves neither a line nor a report here.
    EXPECT_TRUE(localLog.isEmpty());
    EXPECT_TRUE(reporter->reports.empty());
}

// The result is true only for a WWW-Authenticate header of the Basic scheme, compared with regard
// to case. Whatever else happens, including failures that make other requests throw, gives false.
TEST_F(ProxiedRequestTest, BasicAuthenticationIsReadFromTheRequestedHeader) {
    const QUrl url("https://intranet.example/wiki");
    struct Case {
        const char* name;
        ChannelValue answer;
        bool expected;
    };
    // The last four rows go from a present but empty header map to no map, no HTTP answer and a
    // null reply. Each has to give false without an exception.
    const std::vector<Case> cases{
        {"basic",
         ChannelMap{{"success", true},
                    {"responseStatusCode", 401},
                    {"responseHeaders", ChannelMap{{"WWW-Authenticate", "Basic realm=\"intranet\""}}}},
         true},
        {"case matters",
         ChannelMap{{"success", true},
                    {"responseStatusCode", 401},
                    {"responseHeaders", ChannelMap{{"WWW-Authenticate", "basic realm=\"x\""}}}},
         false},
        {"another scheme",
         ChannelMap{{"success", true},
                    {"responseStatusCode", 401},
                    {"responseHeaders", ChannelMap{{"WWW-Authenticate", "Bearer"}}}},
         false},
        {"no header", ChannelMap{{"success", true}, {"responseStatusCode", 200}, {"responseHeaders", ChannelMap{}}},
         false},
        {"no header map", ChannelMap{{"success", true}, {"responseStatusCode", 200}}, false},
        {"unreachable", ChannelMap{{"success", false}, {"error", "Host not found"}}, false},
        {"no answer", ChannelValue(), false},
    };
    for (const auto& c : cases) {
        native.answer(kMethod, c.answer);
        EXPECT_EQ(runTaskRethrowing(ProxiedRequest::isHTTPBasicUrl(url)), c.expected) << c.name;
    }
    // An error reply from the companion is swallowed as well, unlike in the JSON requests, where
    // it reaches the caller.
    native.replyError(kMethod, "native_crash");
    EXPECT_FALSE(runTaskRethrowing(ProxiedRequest::isHTTPBasicUrl(url)));

    // The calls of the loop above are still recorded and would spoil the check for an empty list.
    native.clearCalls();
    // For a plain http address the answer is false without asking. The result alone would not show
    // this, since the scripted error reply also gives false; the empty call list does.
    EXPECT_FALSE(runTaskRethrowing(ProxiedRequest::isHTTPBasicUrl(QUrl("http://intranet.example/wiki"))));
    EXPECT_TRUE(native.calls().empty());
}

}  // namespace
}  // namespace kelvaro
