#include "support/fake_server_http_host.h"

#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace kelvaro::testing {

namespace {

// Hands each accepted socket to the host before the HTTP parser sees it, so the host's
// watchers run first on every arrival of data.
class WatchedTcpServer final : public QTcpServer {
public:
    WatchedTcpServer(QObject* parent, std::function<void(QTcpSocket*)> accept)
        : QTcpServer(parent), _accept(std::move(accept)) {}

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        _accept(socket);
        addPendingConnection(socket);
    }

private:
    std::function<void(QTcpSocket*)> _accept;
};

// The declared body length of a request head; none when it declares none.
std::optional<qint64> contentLengthOf(const QByteArray& head) {
    for (const QByteArray& line : head.split('\n')) {
        const auto colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed().toLower() != "content-length") continue;
        bool ok = false;
        const qint64 length = line.mid(colon + 1).trimmed().toLongLong(&ok);
        return ok ? length : std::numeric_limits<qint64>::max();  // unreadable: as too big
    }
    return std::nullopt;
}

QByteArray reasonOf(int status) {
    switch (status) {
        case 413:
            return "Payload Too Large";
        case 431:
            return "Request Header Fields Too Large";
        default:
            return "Error";
    }
}

void respond(QHttpServerResponder& responder, const FakeResponse& response) {
    const QByteArray body = response.body.toUtf8();
    responder.writeStatusLine(QHttpServerResponder::StatusCode(response.status));
    for (auto it = response.headers.cbegin(); it != response.headers.cend(); ++it)
        responder.writeHeader(it.key().toUtf8(), it.value().toUtf8());
    responder.writeHeader("Content-Length", QByteArray::number(body.size()));
    responder.writeBody(body);
}

}  // namespace

struct FakeServerHttpHost::Connection {
    QByteArray head;        // the current request's head, while it is incomplete
    bool headDone = false;  // the head was read; its body (if any) is arriving
    qint64 received = 0;    // bytes of the current request so far
    bool refused = false;
    std::unique_ptr<TimerHandle> idle;
};

QString httpMethodName(QHttpServerRequest::Method method) {
    switch (method) {
        case QHttpServerRequest::Method::Get:
            return QStringLiteral("GET");
        case QHttpServerRequest::Method::Post:
            return QStringLiteral("POST");
        case QHttpServerRequest::Method::Head:
            return QStringLiteral("HEAD");
        case QHttpServerRequest::Method::Put:
            return QStringLiteral("PUT");
        case QHttpServerRequest::Method::Delete:
            return QStringLiteral("DELETE");
        default:
            return QStringLiteral("OTHER");
    }
}

FakeServerHttpHost::FakeServerHttpHost(Limits limits, std::shared_ptr<TimerFactory> timers)
    : _limits(limits), _timers(timers ? std::move(timers) : sharedQtTimerFactory()) {}

FakeServerHttpHost::~FakeServerHttpHost() {
    // The sockets go with the TCP server; their timers must not outlive this host.
    _connections.clear();
}

void FakeServerHttpHost::registerServer(const QString& pathPrefix, std::shared_ptr<FakeServer> server) {
    // Routed under a fixed origin: the Host header a client sends does not matter here.
    _router.registerServer(QUrl(QStringLiteral("http://fake.host") + pathPrefix), std::move(server));
}

quint16 FakeServerHttpHost::listenOnLoopback(quint16 port) {
    auto* server = new WatchedTcpServer(this, [this](QTcpSocket* socket) { _accept(socket); });
    if (!server->listen(QHostAddress::LocalHost, port)) {
        delete server;
        return 0;
    }
    bind(server);
    _port = server->serverPort();
    return _port;
}

void FakeServerHttpHost::stopListening() {
    for (auto* server : servers()) server->close();
    std::vector<QPointer<QTcpSocket>> open;
    for (const auto& [socket, connection] : _connections) open.emplace_back(socket);
    for (const auto& socket : open)
        if (socket) socket->abort();
}

QString FakeServerHttpHost::origin() const {
    return QStringLiteral("http://127.0.0.1:") + QString::number(_port);
}

void FakeServerHttpHost::_accept(QTcpSocket* socket) {
    _connections[socket] = std::make_shared<Connection>();
    _restartIdleTimer(socket);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _received(socket); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { _restartIdleTimer(socket); });
    connect(socket, &QObject::destroyed, this, [this, socket] { _connections.erase(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { _connections.erase(socket); });
}

void FakeServerHttpHost::_restartIdleTimer(QTcpSocket* socket) {
    const auto it = _connections.find(socket);
    if (it == _connections.end()) return;
    it->second->idle = _timers->singleShot(_limits.idleTimeout, [socket = QPointer<QTcpSocket>(socket)] {
        if (socket && socket->state() == QAbstractSocket::ConnectedState) socket->disconnectFromHost();
    });
}

void FakeServerHttpHost::_received(QTcpSocket* socket) {
    const auto it = _connections.find(socket);
    if (it == _connections.end()) return;
    const auto connection = it->second;
    _restartIdleTimer(socket);
    if (connection->refused) {
        socket->readAll();
        return;
    }
    // Runs before the HTTP parser: what is available now is what arrived since it last read.
    const qint64 fresh = socket->bytesAvailable();
    connection->received += fresh;
    if (!connection->headDone) {
        connection->head += socket->peek(std::min(fresh, _limits.maxHeadBytes + 4));
        const auto end = connection->head.indexOf("\r\n\r\n");
        if (end < 0) {
            if (connection->head.size() > _limits.maxHeadBytes) _refuse(socket, 431);
            return;
        }
        if (end > _limits.maxHeadBytes) return _refuse(socket, 431);
        connection->headDone = true;
        const auto length = contentLengthOf(connection->head.left(end));
        connection->head.clear();
        if (length && *length > _limits.maxBodyBytes) return _refuse(socket, 413);
    }
    // A body without a declared length (or longer than declared) is cut off all the same.
    if (connection->received > _limits.maxHeadBytes + _limits.maxBodyBytes) _refuse(socket, 413);
}

void FakeServerHttpHost::_refuse(QTcpSocket* socket, int status) {
    const auto it = _connections.find(socket);
    if (it == _connections.end()) return;
    it->second->refused = true;
    // The HTTP parser gets nothing more of this connection, and what it buffered is let go.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _received(socket); });
    if (socket->isTransactionStarted()) socket->commitTransaction();
    socket->readAll();
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) +
                  "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
}

void FakeServerHttpHost::_requestDone(QTcpSocket* socket) {
    const auto it = _connections.find(socket);
    if (it == _connections.end()) return;
    it->second->head.clear();
    it->second->headDone = false;
    it->second->received = 0;
}

bool FakeServerHttpHost::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    _requestDone(socket);
    QUrl url(QStringLiteral("http://fake.host"));
    url.setPath(request.url().path());
    url.setQuery(request.query());
    auto route = _router.resolve(httpMethodName(request.method()), url, QString::fromUtf8(request.body()));
    if (!route) return false;
    FakeResponse response;
    try {
        response = route->server->handle(route->request);
    } catch (const std::exception& e) {
        response = FakeResponse{500, QStringLiteral("Fake server failure: ") + QString::fromUtf8(e.what()), {}};
    }
    if (response.dropAnswer) {
        socket->abort();
        return true;
    }
    auto responder = makeResponder(request, socket);
    respond(responder, response);
    return true;
}

void FakeServerHttpHost::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    _requestDone(socket);
    auto responder = makeResponder(request, socket);
    respond(responder, FakeResponse{404, QStringLiteral("Not found"), {}});
}

}  // namespace kelvaro::testing
