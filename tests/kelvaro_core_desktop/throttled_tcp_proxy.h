#pragma once
// A TCP proxy on 127.0.0.1 in front of a server of this machine, with the uplink of a slow
// connection: what the client sends reaches the server at a set rate, what the server answers
// comes back at once. It takes the client's bytes only as fast as it passes them on (small socket
// buffers, read by the tick), so that the client sees its bytes leave at that rate, as on a real
// slow link. It notes each HTTP request that went through: its size and how long it took.

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro::testing {

class ThrottledTcpProxy final : public QObject {
public:
    struct ForwardedRequest {
        qint64 bytes = 0;  // head and body
        std::chrono::milliseconds took{0};
    };

    ThrottledTcpProxy(quint16 targetPort, qint64 uplinkBytesPerSecond)
        : _targetPort(targetPort), _rate(uplinkBytesPerSecond) {
        _server.listen(QHostAddress::LocalHost, 0);
        // Inherited by the accepted sockets: the kernel holds little of what the client sent.
        const int buffer = kSocketBufferBytes;
        ::setsockopt(int(_server.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        QObject::connect(&_server, &QTcpServer::newConnection, this, [this] { _accept(); });
        QObject::connect(&_tick, &QTimer::timeout, this, [this] { _forward(); });
        _tick.start(5);
        _clock.start();
        _last = _clock.nsecsElapsed();
    }

    quint16 port() const { return _server.serverPort(); }
    QString origin() const { return QStringLiteral("http://127.0.0.1:") + QString::number(port()); }

    // The requests whose whole body went through, in order.
    std::vector<ForwardedRequest> requests;

private:
    static constexpr int kSocketBufferBytes = 16 * 1024;

    struct Link {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> upstream;
        // The request going through: its head while incomplete, its body still to come.
        QByteArray head;
        std::optional<qint64> bodyLeft;
        std::optional<qint64> startedAt;
        qint64 bytes = 0;
    };

    void _accept() {
        while (QTcpSocket* client = _server.nextPendingConnection()) {
            auto link = std::make_shared<Link>();
            link->client = client;
            client->setReadBufferSize(kSocketBufferBytes);
            client->setParent(this);
            auto* upstream = new QTcpSocket(this);
            link->upstream = upstream;
            upstream->connectToHost(QHostAddress::LocalHost, _targetPort);
            QObject::connect(upstream, &QTcpSocket::readyRead, client, [link] {
                if (link->client && link->upstream) link->client->write(link->upstream->readAll());
            });
            QObject::connect(upstream, &QTcpSocket::disconnected, client, [link] {
                if (link->client) link->client->disconnectFromHost();
            });
            QObject::connect(client, &QTcpSocket::disconnected, upstream, [this, link] {
                if (link->upstream) link->upstream->disconnectFromHost();
                std::erase(_links, link);
            });
            _links.push_back(link);
        }
    }

    // Passes on what the rate allows since the last tick, shared by the open connections in turn.
    void _forward() {
        const qint64 now = _clock.nsecsElapsed();
        // A tick that came late does not let a burst through.
        _budget = std::min(_budget + _rate * (now - _last) / 1'000'000'000, _rate / 20);
        _last = now;
        for (const auto& link : std::vector<std::shared_ptr<Link>>(_links)) {
            if (!link->client || !link->upstream || link->upstream->state() != QAbstractSocket::ConnectedState)
                continue;
            const qint64 count = std::min(_budget, link->client->bytesAvailable());
            if (count <= 0) continue;
            const QByteArray bytes = link->client->read(count);
            _budget -= bytes.size();
            link->upstream->write(bytes);
            _note(*link, bytes);
        }
    }

    void _note(Link& link, QByteArray bytes) {
        const auto now = std::chrono::milliseconds(_clock.elapsed());
        while (!bytes.isEmpty()) {
            if (!link.startedAt) link.startedAt = now.count();
            if (!link.bodyLeft) {
                const qsizetype before = link.head.size();
                link.head += bytes;
                const qsizetype end = link.head.indexOf("\r\n\r\n");
                if (end < 0) {
                    link.bytes += bytes.size();
                    return;
                }
                const qsizetype used = end + 4 - before;
                link.bytes += used;
                link.bodyLeft = contentLength(link.head.left(end));
                link.head.clear();
                bytes = bytes.mid(used);
            }
            const qint64 body = std::min<qint64>(*link.bodyLeft, bytes.size());
            link.bytes += body;
            *link.bodyLeft -= body;
            bytes = bytes.mid(body);
            if (*link.bodyLeft == 0) {
                requests.push_back({link.bytes, now - std::chrono::milliseconds(*link.startedAt)});
                link.bodyLeft.reset();
                link.startedAt.reset();
                link.bytes = 0;
            }
        }
    }

    static qint64 contentLength(const QByteArray& head) {
        for (const QByteArray& line : head.split('\n')) {
            const auto colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
                return line.mid(colon + 1).trimmed().toLongLong();
        }
        return 0;
    }

    quint16 _targetPort;
    qint64 _rate;
    QTcpServer _server;
    QTimer _tick;
    QElapsedTimer _clock;
    qint64 _last = 0;
    qint64 _budget = 0;
    std::vector<std::shared_ptr<Link>> _links;
};

}  // namespace kelvaro::testing
