// The transport end to end: ProxiedRequest -> facade -> channel -> desktop companion ->
// QNetworkAccessManager -> a real HTTP server on 127.0.0.1.
#include "business_logic/platform_and_web_services/transport/native_proxied_http_request.h"
#include "business_logic/platform_and_web_services/transport/proxied_request.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/exceptions/server_answer_redaction.h"
#include "foundation/json_io.h"
#include "kelvaro_core_desktop/desktop_http_client.h"
#include "kelvaro_core_desktop/kelvaro_core_desktop.h"
#include "kelvaro_core_platform_interface/kelvaro_platform.h"
#include "kelvaro_core_platform_interface/method_channel_kelvaro_core.h"
#include "loopback_http_server.h"
#include "memory_keychain_backend.h"
#include "support/fake_channel.h"
#include "support/fake_clock.h"
#include "support/recording_error_reporter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gmock/gmock.h>

namespace kelvaro {
namespace {

using ::testing::HasSubstr;
using testing::LoopbackHttpServer;
using ::testing::Not;
using testing::runTaskRethrowing;

class TransportOverLoopback : public ::testing::Test {
protected:
    TransportOverLoopback() {
        DesktopCompanionOptions options;
        options.messenger = messenger;
        options.timers = timers;
        options.keychain = std::make_shared<testing::MemoryKeychainBackend>();
        native = std::make_shared<KelvaroCoreDesktop>(options);
        native->attach();
        MethodChannelKelvaroCore::registerWith(messenger);
    }
    ~TransportOverLoopback() override { KelvaroCorePlatform::setInstance(nullptr); }

    // The requests, with their lines into this test's local log.
    QCoro::Task<KelvaroApiResponse> postForJSON(QUrl url, boost::json::object body) {
        return ProxiedRequest::postForJSON(std::move(url), std::move(body), reporter.reporter);
    }
    QCoro::Task<KelvaroApiResponse> getForJSON(QUrl url) {
        return ProxiedRequest::getForJSON(std::move(url), reporter.reporter);
    }

    // Turns the event loop until the server has seen `count` requests.
    void waitForRequests(std::size_t count) {
        QDeadlineTimer deadline(5000);
        while (server.received.size() < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(server.received.size(), count);
    }

    // Turns the event loop until the request ends, which must be a time-out.
    void expectTimedOut(QCoro::Task<KelvaroApiResponse> request) {
        QDeadlineTimer deadline(5000);
        while (!request.isReady() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(request.isReady());
        try {
            runTaskRethrowing(std::move(request));
            FAIL() << "the request must be cut";
        } catch (const HttpTransportException& e) {
            EXPECT_THAT(e.error.toStdString(), HasSubstr("timed out"));
        }
    }

    // The native side's answer alone to a request of the loopback server.
    ChannelMap nativeAnswer(const QString& path, const QString& method, const QStringList& headersToFetch) {
        NativeRequest request;
        request.scheme = "http";
        request.host = "127.0.0.1";
        request.port = server.port;
        request.path = path;
        request.method = method;
        request.timeoutSeconds = 10;
        request.responseHeadersToFetch = headersToFetch;
        return runTaskRethrowing(MessageChannel(kKelvaroCoreChannel, messenger)
                                     .invokeMethod("makeProxiedNativeRequest", request.toArguments()))
            .toMap();
    }

    LoopbackHttpServer server;
    std::shared_ptr<ChannelMessenger> messenger = std::make_shared<ChannelMessenger>();
    std::shared_ptr<testing::FakeTimerFactory> timers = std::make_shared<testing::FakeTimerFactory>();
    std::shared_ptr<KelvaroCoreDesktop> native;
    testing::ScopedRecordingReporter reporter;
    // The lines the transport wrote to the local log of the device.
    QStringList& localLog = reporter.reporter->localLines;
};

TEST_F(TransportOverLoopback, PostReturnsA404ForTheCallerToJudge) {
    server.on("/api/v1/get-data", {404, R"({"error":"not_found"})", {{"Content-Type", "application/json"}}});
    const QUrl url = server.url("/api/v1/get-data?lang=fr&q=a%20b");
    boost::json::object body{{"appVersion", "6.0.0"}, {"deviceId", 7}};

    const auto response = runTaskRethrowing(postForJSON(url, body));

    EXPECT_EQ(response.statusCode, 404);
    EXPECT_EQ(response.reasonPhrase, "404");
    EXPECT_EQ(response.body, R"({"error":"not_found"})");
    EXPECT_EQ(response.url, url.toString(QUrl::FullyEncoded));
    ASSERT_EQ(server.received.size(), 1u);
    const auto& sent = server.received.front();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/api/v1/get-data?lang=fr&q=a%20b");
    EXPECT_EQ(sent.body, R"({"appVersion":"6.0.0","deviceId":7})");
    EXPECT_EQ(sent.headers.value("content-type"), "application/json; Charset=UTF-8");
    EXPECT_EQ(sent.headers.value("accept"), "application/json");
    // The breadcrumb shows the address without its query.
    EXPECT_EQ(reporter->logs, QStringList{"POST " + server.url("/api/v1/get-data").toString() + " -> 404"});
    EXPECT_TRUE(reporter->reports.empty());
    EXPECT_TRUE(localLog.isEmpty());
}

TEST_F(TransportOverLoopback, BrokenServerAnswersRaiseAndEverythingBelow500Passes) {
    struct Case {
        int status;
        QByteArray body;
        bool raises;
    };
    const std::vector<Case> cases{
        {200, "<!DOCTYPE html><html>maintenance</html>", true},
        {499, R"({"error":"client"})", false},
        {500, R"({"error":"internal"})", true},
        {503, "", true},
        {200, " <!DOCTYPE html>", false},       // leading white space: not a page
        {200, "<!doctype html><html>", false},  // lower case: not a page
        {201, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        SCOPED_TRACE(c.body.toStdString());
        reporter->reports.clear();
        localLog.clear();
        server.on("/endpoint", {c.status, c.body, {}});
        const QUrl url = server.url("/endpoint");
        try {
            const auto response = runTaskRethrowing(postForJSON(url, {}));
            EXPECT_FALSE(c.raises);
            EXPECT_EQ(response.statusCode, c.status);
            EXPECT_TRUE(localLog.isEmpty());
        } catch (const ServerInternalErrorException& e) {
            EXPECT_TRUE(c.raises);
            EXPECT_EQ(e.statusCode, c.status);
            EXPECT_EQ(e.bodyShape, bodyShape(QString::fromUtf8(c.body)));
            ASSERT_EQ(reporter->reports.size(), 1u);
            EXPECT_EQ(reporter->reports.front().storyName, "postForJson");
            EXPECT_EQ(localLog, QStringList{"POST " + url.toString() + " -> error " + e.toString()});
        }
    }
}

// Qt turns many statuses into reply errors; a status is still only a status: the answer is
// whole, carries no "error", and nothing is reported.
TEST_F(TransportOverLoopback, EveryStatusIsACompleteAnswerWithoutError) {
    for (const int status : {400, 401, 403, 404, 405, 407, 409, 410, 418, 422, 499}) {
        SCOPED_TRACE(status);
        reporter->reports.clear();
        const QByteArray body = R"({"error":"status )" + QByteArray::number(status) + R"("})";
        server.on("/status", {status, body, {}});
        const QUrl url = server.url("/status");

        const auto answer = runTaskRethrowing(KelvaroPlatform::sendNativeRequest(
            NativeProxiedHttpRequest::jsonRequest(url, QStringLiteral("POST"), QStringLiteral("{}"))));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->value("success"), true);
        EXPECT_EQ(answer->value("responseStatusCode"), status);
        EXPECT_EQ(answer->value("responseContent"), QString::fromUtf8(body));
        EXPECT_FALSE(answer->contains("error"));

        EXPECT_EQ(runTaskRethrowing(postForJSON(url, {})).statusCode, status);
        EXPECT_EQ(runTaskRethrowing(ProxiedRequest::getBytes(url)), body);
        EXPECT_TRUE(reporter->reports.empty());
    }
    for (const int status : {500, 501, 503, 599}) {
        SCOPED_TRACE(status);
        server.on("/status", {status, "down", {}});
        const auto answer = runTaskRethrowing(
            KelvaroPlatform::sendNativeRequest(NativeProxiedHttpRequest::bytesRequest(server.url("/status"))));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->value("responseStatusCode"), status);
        EXPECT_FALSE(answer->contains("error"));
    }
}

TEST_F(TransportOverLoopback, ABodyCutMidTransferIsATransportFailure) {
    for (const QByteArray status : {"200 OK", "404 Not Found"}) {
        SCOPED_TRACE(status.toStdString());
        server.onRaw("/cut", "HTTP/1.1 " + status + "\r\nContent-Length: 100\r\n\r\n0123456789");
        const QUrl url = server.url("/cut");
        const auto answer =
            runTaskRethrowing(KelvaroPlatform::sendNativeRequest(NativeProxiedHttpRequest::bytesRequest(url)));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->value("success"), false);
        EXPECT_FALSE(answer->value("error").toString().isEmpty());

        EXPECT_THROW(runTaskRethrowing(ProxiedRequest::getBytes(url)), HttpTransportException);
        EXPECT_THROW(runTaskRethrowing(postForJSON(url, {})), HttpTransportException);
    }
    EXPECT_TRUE(reporter->reports.empty());
}

TEST_F(TransportOverLoopback, APostIsSentOnceEvenWhenTheConnectionClosesBeforeTheAnswer) {
    // The server reads the whole request, then closes without answering: it may have acted.
    server.onRaw("/closes", "");
    for (const int size : {10, 200'000}) {
        SCOPED_TRACE(size);
        server.received.clear();
        const boost::json::object body{{"data", std::string(std::size_t(size), 'x')}};
        EXPECT_THROW(runTaskRethrowing(postForJSON(server.url("/closes"), body)), HttpTransportException);
        ASSERT_EQ(server.received.size(), 1u);
        EXPECT_GE(server.received[0].body.size(), size);
    }
    // The same body still goes whole to a server that answers.
    server.on("/answers", {200, "{}", {}});
    const boost::json::object body{{"data", std::string(200'000, 'y')}};
    EXPECT_EQ(runTaskRethrowing(postForJSON(server.url("/answers"), body)).statusCode, 200);
    ASSERT_EQ(server.received.size(), 2u);
    EXPECT_EQ(server.received[1].body.size(), qsizetype(json::write(body).size()));
}

TEST_F(TransportOverLoopback, NoCookieIsKeptBetweenRequests) {
    server.on("/login", {200, "{}", {{"Set-Cookie", "session=abc; Path=/"}}});
    server.on("/next", {200, "{}", {}});
    runTaskRethrowing(postForJSON(server.url("/login"), {}));
    runTaskRethrowing(postForJSON(server.url("/next"), {}));
    runTaskRethrowing(ProxiedRequest::getBytes(server.url("/next")));
    ASSERT_EQ(server.received.size(), 3u);
    EXPECT_FALSE(server.received[1].headers.contains("cookie"));
    EXPECT_FALSE(server.received[2].headers.contains("cookie"));
}

TEST_F(TransportOverLoopback, LogsAndFailuresShowAddressesWithoutUserInfoOrQuery) {
    server.on("/api", {500, "{}", {}});
    const QString shown = QStringLiteral("http://127.0.0.1:%1/api").arg(server.port);
    const QUrl url(QStringLiteral("http://me:s3cret@127.0.0.1:%1/api?token=t0ken").arg(server.port));
    EXPECT_THROW(runTaskRethrowing(postForJSON(url, {})), ServerInternalErrorException);

    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QUrl closed(QStringLiteral("http://me:s3cret@127.0.0.1:%1/x?token=t0ken").arg(probe.serverPort()));
    probe.close();
    EXPECT_THROW(runTaskRethrowing(getForJSON(closed)), HttpTransportException);
    EXPECT_THROW(runTaskRethrowing(ProxiedRequest::getBytes(closed)), HttpTransportException);

    ASSERT_EQ(reporter->logs, QStringList{"POST " + shown + " -> 500"});
    ASSERT_EQ(reporter->reports.size(), 1u);
    QStringList texts = reporter->logs + localLog;
    for (const auto& r : reporter->reports) texts.append(r.text);
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_THAT(text.toStdString(), Not(HasSubstr("s3cret")));
        EXPECT_THAT(text.toStdString(), Not(HasSubstr("t0ken")));
    }
    EXPECT_EQ(localLog.size(), 2);
}

TEST_F(TransportOverLoopback, RedirectsAreNeverFollowed) {
    server.on("/old", {301, "", {{"Location", server.url("/new").toEncoded()}}});
    server.on("/new", {200, "{}", {}});
    const auto response = runTaskRethrowing(getForJSON(server.url("/old")));
    EXPECT_EQ(response.statusCode, 301);
    ASSERT_EQ(server.received.size(), 1u);
    EXPECT_EQ(server.received.front().target, "/old");
}

TEST_F(TransportOverLoopback, AClosedPortIsATransportFailure) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/api").arg(probe.serverPort()));
    probe.close();

    try {
        runTaskRethrowing(postForJSON(url, {}));
        FAIL() << "nothing listens there";
    } catch (const HttpTransportException& e) {
        EXPECT_EQ(e.method, "POST");
        EXPECT_EQ(e.address, url.toString());
        EXPECT_FALSE(e.error.isEmpty());
        // Refused is not unresolved: the set-up of a pro server tells the two apart.
        EXPECT_FALSE(e.error.startsWith(QLatin1String("Failed host lookup"))) << e.error.toStdString();
        EXPECT_EQ(localLog, QStringList{"POST " + url.toString() + " -> error " + e.toString()});
    }
    EXPECT_TRUE(reporter->reports.empty());
    EXPECT_THROW(runTaskRethrowing(ProxiedRequest::getBytes(url)), HttpTransportException);
}

// A real unresolved name would ask the machine's resolver, off this machine: the text is checked
// on the error Qt gives for one.
TEST(TransportFailureText, AnUnresolvedNameIsAFailedHostLookupOfTheHostAlone) {
    struct Case {
        QNetworkReply::NetworkError error;
        const char* url;
        const char* qtText;
        const char* expected;
    } cases[] = {
        {QNetworkReply::HostNotFoundError, "https://me:s3cret@no-such-host.invalid:8443/x?token=t0ken",
         "Host no-such-host.invalid not found", "Failed host lookup: 'no-such-host.invalid'"},
        {QNetworkReply::ConnectionRefusedError, "http://me:s3cret@127.0.0.1:9/x?token=t0ken", "Connection refused",
         "Connection refused"},
    };
    for (const auto& c : cases) {
        const QString text = transportFailureText(c.error, QUrl(QString::fromUtf8(c.url)), QString::fromUtf8(c.qtText));
        EXPECT_EQ(text.toStdString(), c.expected) << c.url;
    }
}

TEST_F(TransportOverLoopback, AServerThatNeverAnswersIsCutAtTheTimeOut) {
    server.on("/slow", {200, "", {}, true});
    auto request = postForJSON(server.url("/slow"), {});
    waitForRequests(1);

    timers->advance(std::chrono::milliseconds(29'999));
    QCoreApplication::processEvents();
    EXPECT_FALSE(request.isReady());

    timers->advance(std::chrono::milliseconds(1));
    expectTimedOut(std::move(request));
}

// The time-out counts from the last bytes that moved: an answer that keeps coming, slowly, past
// 30 s in all, arrives whole; one that stops for 30 s is cut.
TEST_F(TransportOverLoopback, TheTimeOutCountsTheTimeWithoutProgress) {
    QTcpServer trickling;
    ASSERT_TRUE(trickling.listen(QHostAddress::LocalHost));
    QPointer<QTcpSocket> socket;
    QObject::connect(&trickling, &QTcpServer::newConnection, [&] { socket = trickling.nextPendingConnection(); });
    // Writes the bytes and turns the loop until the client has taken them in.
    const auto send = [&](const QByteArray& bytes) {
        socket->write(bytes);
        QDeadlineTimer deadline(5000);
        while (socket->bytesToWrite() > 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QDeadlineTimer settle(200);
        while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/slow").arg(trickling.serverPort()));

    for (const bool stops : {false, true}) {
        SCOPED_TRACE(stops ? "the answer stops" : "the answer keeps coming");
        socket.clear();
        auto request = postForJSON(url, {});
        QDeadlineTimer connected(5000);
        while (!socket && !connected.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(socket);
        send("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 18\r\n\r\n{\"a\":");
        for (const QByteArray& piece : {QByteArray("\"01234"), QByteArray("56789\"}")}) {
            timers->advance(std::chrono::seconds(25));
            QCoreApplication::processEvents();
            ASSERT_FALSE(request.isReady());
            if (stops) break;
            send(piece);
        }
        if (!stops) {
            ASSERT_TRUE(request.isReady());
            EXPECT_EQ(runTaskRethrowing(std::move(request)).body, R"({"a":"0123456789"})");
            continue;
        }
        timers->advance(std::chrono::seconds(5));
        expectTimedOut(std::move(request));
    }
}

TEST_F(TransportOverLoopback, GetForJsonCarriesTheHeadersAndNoBody) {
    server.on("/config", {200, R"({"a":1})", {}});
    const QUrl url = server.url("/config");
    const auto response = runTaskRethrowing(getForJSON(url));
    EXPECT_EQ(response.body, R"({"a":1})");
    ASSERT_EQ(server.received.size(), 1u);
    const auto& sent = server.received.front();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_TRUE(sent.body.isEmpty());
    EXPECT_FALSE(sent.headers.contains("content-length") && sent.headers.value("content-length") != "0");
    EXPECT_EQ(sent.headers.value("content-type"), "application/json; Charset=UTF-8");
    EXPECT_EQ(sent.headers.value("accept"), "application/json");
    // The success line goes straight to the local log, not to the breadcrumbs.
    EXPECT_EQ(localLog, QStringList{"GET " + url.toString() + " -> 200"});
    EXPECT_TRUE(reporter->logs.isEmpty());
}

TEST_F(TransportOverLoopback, GetBytesReturnsTheBodyOfAnyStatus) {
    const QByteArray page("\x89PDF\x00\x01 error page", 18);
    server.on("/doc.pdf", {404, page, {}});
    EXPECT_EQ(runTaskRethrowing(ProxiedRequest::getBytes(server.url("/doc.pdf"))), page);
    EXPECT_TRUE(localLog.isEmpty());
    EXPECT_TRUE(reporter->logs.isEmpty());
}

TEST_F(TransportOverLoopback, BasicAuthenticationIsOnlyAskedOfHttpsSites) {
    server.on("/", {401, "", {{"WWW-Authenticate", "Basic realm=\"x\""}}});
    EXPECT_FALSE(runTaskRethrowing(ProxiedRequest::isHTTPBasicUrl(server.url("/"))));
    EXPECT_TRUE(server.received.empty());
}

// The native side alone: what a HEAD request with headers to fetch answers.
TEST_F(TransportOverLoopback, OnlyTheRequestedResponseHeadersComeBackUnderTheirRequestedNames) {
    server.on("/", {401, "", {{"WWW-Authenticate", "Basic realm=\"x\""}, {"X-Other", "1"}}});
    const auto answer = nativeAnswer("/", "HEAD", {"www-authenticate", "X-Missing"});
    EXPECT_EQ(answer.value("success"), true);
    EXPECT_EQ(answer.value("responseStatusCode"), 401);
    EXPECT_EQ(answer.value("responseHeaders").toMap(), (ChannelMap{{"www-authenticate", "Basic realm=\"x\""}}));
    EXPECT_FALSE(answer.contains("error"));
    EXPECT_EQ(server.received.front().method, "HEAD");
}

// The text of a large answer (a vault's data) is decoded apart from the rest of the answer; it
// reads as a small one's does, whole and with the headers asked for, on both sides of that size.
TEST_F(TransportOverLoopback, AnswersOfAnySizeComeBackWholeAsTextAndBytesWithTheirHeaders) {
    for (const int size : {1001, 256 * 1024 - 1, 256 * 1024, 3 * 1024 * 1024 + 1}) {
        SCOPED_TRACE(size);
        // Two-byte characters, so that a text cut or decoded in pieces would not read the same.
        const QByteArray body = QString(QChar(0xe9)).repeated(size / 2).toUtf8() + QByteArray(size % 2, 'a');
        ASSERT_EQ(body.size(), size);
        server.on("/data", {200, body, {{"X-Kept", "1"}}});
        const auto answer = nativeAnswer("/data", "GET", {"X-Kept"});
        EXPECT_EQ(answer.value("success"), true);
        EXPECT_EQ(answer.value("responseStatusCode"), 200);
        EXPECT_EQ(answer.value("responseContentAsBytes").toByteArray(), body);
        EXPECT_EQ(answer.value("responseContent").toString(), QString::fromUtf8(body));
        EXPECT_EQ(answer.value("responseHeaders").toMap(), (ChannelMap{{"X-Kept", "1"}}));
    }
}

}  // namespace
}  // namespace kelvaro
