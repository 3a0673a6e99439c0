// The loopback HTTP host holds little of what a client sends: oversized heads and bodies are
// refused before they are buffered, and idle connections are closed. Paused, it reads requests
// and answers none until resumed.
#include "support/fake_server_http_host.h"
#include "support/fake_clock.h"

#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

using namespace std::chrono_literals;

class FakeServerHttpHostTest : public ::testing::Test {
protected:
    FakeServerHttpHostTest() {
        host.registerServer("/", std::make_shared<ScriptedServer>([this](const FakeRequest& request) {
                                ++handled;
                                return FakeResponse{200, "got " + QString::number(request.body.size()), {}};
                            }));
        port = host.listenOnLoopback();
    }

    void connect(QTcpSocket& client) {
        client.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(client.waitForConnected(10000));
    }

    // Sends the parts in turn while the host keeps the connection; gives what came back once
    // the host answered and, when it closes, closed.
    QByteArray send(const std::vector<QByteArray>& parts) {
        QTcpSocket client;
        connect(client);
        QByteArray answer;
        for (const auto& part : parts) {
            if (client.state() != QAbstractSocket::ConnectedState) break;
            client.write(part);
            client.flush();
            QTest::qWait(0);
        }
        (void)QTest::qWaitFor(
            [&] {
                answer += client.readAll();
                return answer.contains("\r\n\r\n") &&
                       (!answer.contains("Connection: close") || client.state() == QAbstractSocket::UnconnectedState);
            },
            10000);
        return answer;
    }

    std::shared_ptr<FakeTimerFactory> timers = std::make_shared<FakeTimerFactory>();
    FakeServerHttpHost host{{1024, 4096, 30s}, timers};
    quint16 port = 0;
    int handled = 0;
};

TEST_F(FakeServerHttpHostTest, RequestsOverTheLimitsAreRefusedBeforeTheirBody) {
    const QByteArray post = "POST /api2/x HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    const QByteArray chunk = "1000\r\n" + QByteArray(4096, 'b') + "\r\n";
    struct Case {
        const char* name;
        std::vector<QByteArray> parts;
        QByteArray statusLine;
        int handled;
    };
    const std::vector<Case> cases{
        {"within the limits", {post + "Content-Length: 4000\r\n\r\n" + QByteArray(4000, 'b')}, "HTTP/1.1 200", 1},
        // Refused on its declared length alone: the body is never sent.
        {"declared body too long", {post + "Content-Length: 4097\r\n\r\n"}, "HTTP/1.1 413", 0},
        {"unreadable length", {post + "Content-Length: lots\r\n\r\n"}, "HTTP/1.1 413", 0},
        {"undeclared body too long", {post + "Transfer-Encoding: chunked\r\n\r\n", chunk, chunk}, "HTTP/1.1 413", 0},
        {"head too long", {post + "X-Filler: " + QByteArray(2000, 'h') + "\r\n\r\n"}, "HTTP/1.1 431", 0},
        {"head without end", {post + QByteArray(2000, 'h')}, "HTTP/1.1 431", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        handled = 0;
        const QByteArray answer = send(c.parts);
        EXPECT_TRUE(answer.startsWith(c.statusLine)) << answer.left(40).toStdString();
        EXPECT_EQ(handled, c.handled);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.openConnectionCount() == 0; }, 10000));
}

TEST_F(FakeServerHttpHostTest, AnIdleConnectionIsClosedAfterTheTimeout) {
    QTcpSocket client;
    connect(client);
    client.write("GET /a HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.bytesAvailable() > 0; }, 10000));
    client.readAll();

    timers->advance(29s);
    QTest::qWait(0);
    EXPECT_EQ(client.state(), QAbstractSocket::ConnectedState);
    // Activity restarts the count.
    client.write("GET /b HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.bytesAvailable() > 0; }, 10000));
    timers->advance(29s);
    QTest::qWait(0);
    EXPECT_EQ(client.state(), QAbstractSocket::ConnectedState);

    timers->advance(1s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.state() == QAbstractSocket::UnconnectedState; }, 10000));
    EXPECT_EQ(handled, 2);
}

// Paused, requests are read and left waiting, however long, without being handled; the resume
// handles and answers those whose client still waits, and lets the others go unhandled.
TEST_F(FakeServerHttpHostTest, APausedHostLeavesRequestsUnansweredAndAtTheResumeHandlesOnlyThoseStillWaiting) {
    host.pause(QStringLiteral("/hooks"));
    QTcpSocket waiting, leaving, hooks;
    connect(waiting);
    connect(leaving);
    connect(hooks);
    waiting.write("POST /a?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 3\r\n\r\nabc");
    leaving.write("GET /b HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    // What resumes the server is still served.
    hooks.write("GET /hooks/resume HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return hooks.bytesAvailable() > 0; }, 10000));
    EXPECT_EQ(handled, 1);
    QTest::qWait(50);
    leaving.abort();
    // Long past the idle time-out: the waiting client keeps its connection, and no answer.
    timers->advance(10min);
    QTest::qWait(50);
    EXPECT_EQ(waiting.state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(waiting.bytesAvailable(), 0);
    EXPECT_EQ(handled, 1);

    const auto held = host.resume();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0].method, QStringLiteral("POST"));
    EXPECT_EQ(held[0].target, QStringLiteral("/a?x=1"));
    EXPECT_TRUE(held[0].handled && held[0].answered);
    EXPECT_EQ(held[1].target, QStringLiteral("/b"));
    EXPECT_FALSE(held[1].handled || held[1].answered);
    EXPECT_EQ(handled, 2);
    QByteArray answer;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            answer += waiting.readAll();
            return answer.endsWith("got 3");
        },
        10000))
        << answer.toStdString();
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.toStdString();

    // Served again, and timed again for idleness.
    waiting.write("GET /c HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled == 3 && waiting.bytesAvailable() > 0; }, 10000));
    timers->advance(30s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return waiting.state() == QAbstractSocket::UnconnectedState; }, 10000));
}

// A server that works through its backlog once resumed acts on the requests whose client left
// too, and answers none of them.
TEST_F(FakeServerHttpHostTest, AResumeThatHandlesTheAbandonedRequestsActsOnThemWithoutAnAnswer) {
    host.pause();
    QTcpSocket leaving;
    connect(leaving);
    leaving.write("POST /a HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n\r\nab");
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.openConnectionCount() == 1; }, 10000));
    QTest::qWait(50);
    leaving.abort();
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.openConnectionCount() == 0; }, 10000));

    const auto held = host.resume(true);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_TRUE(held[0].handled);
    EXPECT_FALSE(held[0].answered);
    EXPECT_EQ(handled, 1);
}

// Paused from a path on, the host answers what comes before the first request to it, and holds
// that one and every later one, whatever its path.
TEST_F(FakeServerHttpHostTest, APauseFromAPathHoldsTheFirstRequestToItAndAllAfter) {
    host.pause(QString(), QStringLiteral("/upload"));
    QTcpSocket client;
    connect(client);
    QByteArray answer;
    client.write("GET /download HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            answer += client.readAll();
            return answer.endsWith("got 0");
        },
        10000));
    client.write("POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1\r\n\r\nx");
    QTcpSocket other;
    connect(other);
    other.write("GET /download HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QTest::qWait(100);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(client.bytesAvailable() + other.bytesAvailable(), 0);

    const auto held = host.resume();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0].target, QStringLiteral("/upload"));
    EXPECT_EQ(held[1].target, QStringLiteral("/download"));
    EXPECT_EQ(handled, 3);
}

}  // namespace
}  // namespace kelvaro::testing
