// What the transport adds to one request: the same small JSON POST on loopback, once through
// a bare QNetworkAccessManager and once through ProxiedRequest (the request map, the
// in-process channel, the desktop companion and the answer's reading and logging). The
// difference of the two times is the transport's own cost; it should stay well under 1 ms.

#include "business_logic/platform_and_web_services/transport/proxied_request.h"
#include "business_logic/stories/device_environment/forwarding_error_reporter.h"
#include "kelvaro_core_desktop/kelvaro_core_desktop.h"
#include "kelvaro_core_platform_interface/method_channel_kelvaro_core.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

namespace {

// A minimal keep-alive HTTP server on its own thread: every request is answered 200 "{}".
class LoopbackServer : public QObject {
public:
    LoopbackServer() {
        // Port 0 lets the system pick a free port, so the real one can be read only after
        // listening has begun.
        _server.listen(QHostAddress::LocalHost, 0);
        port = _server.serverPort();
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            while (auto* socket = _server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [socket] { answer(socket); });
        });
    }
    // Written on the server's thread, then read by ServerThread::url() from the benchmark's; the
    // blocking call that builds the server orders the two.
    quint16 port = 0;

private:
    static void answer(QTcpSocket* socket) {
        // A request may arrive in several pieces, or several requests in one, so the bytes are
        // kept per socket between two readyRead signals.
        QByteArray& buffer = *bufferOf(socket);
        buffer += socket->readAll();
        for (;;) {
            const auto end = buffer.indexOf("\r\n\r\n");
            if (end < 0) return;
            qsizetype length = 0;
            const auto head = buffer.left(end).toLower();
            // The head was lower-cased because header names ignore case; 15 is the length of
            // "content-length:". When this header is the last one, no line end follows it within
            // the head, and the negative length makes mid() take the rest.
            if (const auto at = head.indexOf("content-length:"); at >= 0)
                length = head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
            // The body is not all here yet: the buffer stays whole and the head is parsed again at
            // the next readyRead. With the blank line at 200 and a body of 41 bytes, 245 bytes are
            // needed.
            if (buffer.size() < end + 4 + length) return;
            buffer.remove(0, end + 4 + length);
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
        }
    }
    static QByteArray* bufferOf(QTcpSocket* socket) {
        // Without the property the value is a null pointer, which marks a socket seen for the
        // first time.
        auto* buffer = socket->property("buffer").value<QByteArray*>();
        if (!buffer) {
            buffer = new QByteArray;
            socket->setProperty("buffer", QVariant::fromValue(buffer));
            QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
        }
        return buffer;
    }
    QTcpServer _server;
};

// Owns the server and the thread it lives on. The anchor belongs to that thread, so what is
// invoked on it runs there: the sockets must be created, used and deleted on one thread.
struct ServerThread {
    ServerThread() {
        anchor.moveToThread(&thread);
        thread.start();
        // Blocks until the server listens, so url() can use the pointer and the port as soon as
        // the constructor returns.
        QMetaObject::invokeMethod(
            &anchor, [this] { server = new LoopbackServer; }, Qt::BlockingQueuedConnection);
    }
    ~ServerThread() {
        // The deletion needs the thread's event loop, so it comes before quit(); wait() then
        // ensures that the QThread is not destroyed while running.
        QMetaObject::invokeMethod(
            &anchor, [this] { delete server; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/ping").arg(server->port)); }

    QThread thread;
    QObject anchor;
    LoopbackServer* server = nullptr;
};

ServerThread* serverThread() {
    static ServerThread s;
    return &s;
}

// The same fields as the JSON object in BM_ProxiedTransport: change both together, or the two
// times no longer compare like with like.
const QByteArray kBody = R"({"appVersion":"6.0.0","deviceId":"bench"})";

void BM_BareNetworkAccessManager(benchmark::State& state) {
    const QUrl url = serverThread()->url();
    QNetworkAccessManager network;
    network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    for (auto _ : state) {
        QNetworkRequest request(url);
        request.setRawHeader("Content-Type", "application/json; Charset=UTF-8");
        request.setRawHeader("Accept", "application/json");
        QNetworkReply* reply = network.post(request, kBody);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A reply already finished would not emit the signal again, and the loop would never quit.
        if (!reply->isFinished()) loop.exec();
        benchmark::DoNotOptimize(reply->readAll());
        reply->deleteLater();
    }
}
// Real time, because much of a request is spent waiting for the server's thread, which the CPU
// time of this thread leaves out.
BENCHMARK(BM_BareNetworkAccessManager)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ProxiedTransport(benchmark::State& state) {
    const QUrl url = serverThread()->url();
    kelvaro::DesktopCompanionOptions options;
    // Both ends of the channel, the companion and the platform side, get this one messenger. All
    // this setup stays outside the timed loop.
    options.messenger = std::make_shared<kelvaro::ChannelMessenger>();
    auto native = std::make_shared<kelvaro::KelvaroCoreDesktop>(options);
    native->attach();
    kelvaro::MethodChannelKelvaroCore::registerWith(options.messenger);
    const boost::json::object body{{"appVersion", "6.0.0"}, {"deviceId", "bench"}};
    const auto reporter = std::make_shared<kelvaro::ForwardingErrorReporter>();
    for (auto _ : state) {
        auto response = QCoro::waitFor(kelvaro::ProxiedRequest::postForJSON(url, body, reporter));
        // Marks the run as failed and ends the loop before its next iteration, so a failing
        // transport is not reported as a fast one.
        if (response.statusCode != 200) state.SkipWithError("unexpected status");
        benchmark::DoNotOptimize(response);
    }
    kelvaro::KelvaroCorePlatform::setInstance(nullptr);
}
BENCHMARK(BM_ProxiedTransport)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Created before the benchmarks run, since their network objects and event loops need it.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
