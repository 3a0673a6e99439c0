// The loopback HTTP host holds little of what a client sends: oversized heads and bodies are
// refused before they are buffered, and idle connections are closed.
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

}  // namespace
}  // namespace kelvaro::testing
