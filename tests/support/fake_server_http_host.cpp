/*
 * Puts fake servers behind Qt's HTTP server on the loopback interface and limits what a connection
 * may send. _accept() meets a socket before the HTTP parser does and hooks _received() to it,
 * which measures arriving bytes and calls _refuse() when a limit is passed. Complete requests come
 * to handleRequest(), which answers through _answer() or, while paused, stores them in _held for
 * resume(). The Connection records, keyed by socket, carry the byte counts, the number of held
 * requests and the idle timer, and go when the socket disconnects or is destroyed.
 */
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
        // When the socket cannot take the descriptor it is deleted before the host hears of it, so
        // no Connection record is made.
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Must come before addPendingConnection(): Qt calls slots in the order they were
        // connected, so the host's readyRead slot has to be in place before the HTTP server adds
        // its own.
        _accept(socket);
        addPendingConnection(socket);
    }

private:
    std::function<void(QTcpSocket*)> _accept;
};

// The declared body length of a request head; none when it declares none.
std::optional<qint64> contentLengthOf(const QByteArray& head) {
    // Splitting at "\n" leaves a "\r" on each line; trimming the value removes it before the
    // number is read. The first Content-Length line decides.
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
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 404:
            return "Not Found";
        case 413:
            return "Payload Too Large";
        case 431:
            return "Request Header Fields Too Large";
        default:
            // Codes not listed get a phrase by range: 302 gives "OK", 500 gives "Error". Clients
            // go by the number.
            return status < 400 ? "OK" : "Error";
    }
}

// An answer written straight on the connection, where the HTTP parser's request is gone.
QByteArray answerBytes(int status, const QMap<QString, QString>& headers, const QByteArray& body, bool withBody,
                       bool close) {
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) + "\r\n";
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        bytes += it.key().toUtf8() + ": " + it.value().toUtf8() + "\r\n";
    // The size is stated even when the body is left out: an answer to HEAD carries the length that
    // a GET would have had.
    bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (close) bytes += "Connection: close\r\n";
    bytes += "\r\n";
    if (withBody) bytes += body;
    return bytes;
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

// What the host knows of one accepted socket. The counters describe one request at a time and
// start over with the next one on a kept-alive connection; held and idle belong to the connection
// as a whole.
struct FakeServerHttpHost::Connection {
    QByteArray head;        // the current request's head, while it is incomplete
    bool headDone = false;  // the head was read; its body (if any) is arriving
    qint64 received = 0;    // bytes of the current request so far
    bool refused = false;
    // Requests held unanswered on it: while any waits, the connection is not idle.
    int held = 0;
    std::unique_ptr<TimerHandle> idle;
};

// Copies of what _answer() needs later, since the QHttpServerRequest is not kept past
// handleRequest(). The QPointer turns null if the socket is destroyed during the wait.
struct FakeServerHttpHost::Held {
    QPointer<QTcpSocket> socket;
    QString method;
    QUrl url;
    QString body;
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
    // Listening comes before bind(), so a server that failed to get its port is deleted without
    // the HTTP server ever knowing it. _port then keeps its earlier value.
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
    // Copied first because abort() emits disconnected, whose slot erases from _connections and
    // would break a loop over the map itself. The QPointers cover sockets destroyed along the way.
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
    // Sending counts as activity too, so a client that takes a long answer slowly is not cut off
    // as idle while bytes still leave.
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { _restartIdleTimer(socket); });
    // Here the pointer serves only as a key, as the object behind it is already being destroyed.
    // Erasing the same key a second time does nothing.
    connect(socket, &QObject::destroyed, this, [this, socket] { _connections.erase(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { _connections.erase(socket); });
}

void FakeServerHttpHost::_restartIdleTimer(QTcpSocket* socket) {
    const auto it = _connections.find(socket);
    if (it == _connections.end()) return;
    // A connection with a held request gets no timer, whatever else arrives or is written on it;
    // resume() starts the timer again once the count is back at 0.
    if (it->second->held > 0) {
        it->second->idle.reset();
        return;
    }
    it->second->idle = _timers->singleShot(_limits.idleTimeout, [socket = QPointer<QTcpSocket>(socket)] {
        if (socket && socket->state() == QAbstractSocket::ConnectedState) socket->disconnectFromHost();
    });
}

void FakeServerHttpHost::_received(QTcpSocket* socket) {
    const auto it = _connections.find(socket);
    if (it == _connections.end()) return;
    // Holds the record by its own shared pointer: _refuse() can end the connection and erase the
    // map entry while this function is still running.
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
        // Peeks rather than reads, so the bytes stay for the parser, which runs next. The 4 extra
        // bytes make room for the blank line that ends a head of exactly the permitted size: with
        // a limit of 65536, its marker sits at bytes 65536 to 65539.
        connection->head += socket->peek(std::min(fresh, _limits.maxHeadBytes + 4));
        const auto end = connection->head.indexOf("\r\n\r\n");
        if (end < 0) {
            if (connection->head.size() > _limits.maxHeadBytes) _refuse(socket, 431);
            return;
        }
        // The marker may have been found, but too far in: the collected head can pass the limit
        // when its last piece brings the end along.
        if (end > _limits.maxHeadBytes) return _refuse(socket, 431);
        connection->headDone = true;
        const auto length = contentLengthOf(connection->head.left(end));
        connection->head.clear();
        // Decided on the declared length alone, so a 20 MiB upload is turned away under the 16 MiB
        // default when its head arrives. An unreadable length comes back as the largest qint64 and
        // ends here too.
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
    // The line above removed the host's own readyRead slot as well. It is connected again so that
    // _received() goes on discarding what the client still sends.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _received(socket); });
    // During a transaction, bytes already read stay in the device's buffer; committing first lets
    // them go.
    if (socket->isTransactionStarted()) socket->commitTransaction();
    socket->readAll();
    socket->write(answerBytes(status, {}, {}, false, true));
    // Closes only once the written answer has been sent, where abort() would throw it away.
    socket->disconnectFromHost();
}

// Starts the count afresh for the next request on the same connection. Without it, three uploads
// of 6 MiB would add up to 18 MiB and be refused, and the next head would be taken for body bytes.
void FakeServerHttpHost::_requestDone(QTcpSocket* socket) {
    const auto it = _connections.find(socket);
    if (it == _connections.end()) return;
    it->second->head.clear();
    it->second->headDone = false;
    it->second->received = 0;
}

bool FakeServerHttpHost::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    _requestDone(socket);
    // Must be the same made-up origin that registerServer() uses, or the router would find no base
    // for the request.
    QUrl url(QStringLiteral("http://fake.host"));
    url.setPath(request.url().path());
    url.setQuery(request.query());
    const QString method = httpMethodName(request.method());
    const QString body = QString::fromUtf8(request.body());
    // Checked before the test for holding, so the request that sets off the pause is itself held.
    // With "/sync", a request to "/api/sync" does it; clearing the text makes it happen once.
    if (!_pauseFrom.isEmpty() && url.path().endsWith(_pauseFrom)) {
        _paused = true;
        _pauseFrom.clear();
    }
    // A default QUrl is invalid, so without an exception every request is held. With "/test-hooks"
    // set, "/test-hooks/resume" still goes through.
    if (_paused && !(_servedWhilePaused.isValid() && pathBelow(_servedWhilePaused, url))) {
        if (const auto it = _connections.find(socket); it != _connections.end()) {
            ++it->second->held;
            it->second->idle.reset();
        }
        _held.push_back({socket, method, url, body});
        return true;
    }
    _answer(socket, method, url, body, &request);
    return true;
}

void FakeServerHttpHost::_answer(QTcpSocket* socket, const QString& method, const QUrl& url, const QString& body,
                                 const QHttpServerRequest* request) {
    // Resolved at the time of answering, so a held request goes to the server registered when
    // resume() runs, not when it arrived.
    auto route = _router.resolve(method, url, body);
    FakeResponse response{404, QStringLiteral("Not found"), {}};
    if (route) {
        // Turned into a 500 because exceptions must not travel through Qt's event loop, which
        // called this.
        try {
            response = route->server->handle(route->request);
        } catch (const std::exception& e) {
            response = FakeResponse{500, QStringLiteral("Fake server failure: ") + QString::fromUtf8(e.what()), {}};
        }
    }
    // Checked only after the server has acted: with no socket, the request still has its effect
    // and the answer is discarded.
    if (!socket) return;
    if (response.dropAnswer) {
        socket->abort();
        return;
    }
    if (request) {
        auto responder = makeResponder(*request, socket);
        respond(responder, response);
    } else {
        socket->write(answerBytes(response.status, response.headers, response.body.toUtf8(),
                                  method != QLatin1String("HEAD"), false));
    }
}

void FakeServerHttpHost::pause(const QString& exceptUnder, const QString& from) {
    // With `from`, answering goes on until handleRequest() meets that path. Requests already held
    // are not touched here; they wait for resume().
    _paused = from.isEmpty();
    _pauseFrom = from;
    _servedWhilePaused = exceptUnder.isEmpty() ? QUrl() : QUrl(QStringLiteral("http://fake.host") + exceptUnder);
}

std::vector<FakeServerHttpHost::HeldRequest> FakeServerHttpHost::resume(bool handleAbandoned) {
    _paused = false;
    _pauseFrom.clear();
    std::vector<HeldRequest> told;
    // _held is emptied before any server runs, so a request that gets held in the meantime goes
    // into a fresh list and not into the one being walked.
    for (auto& held : std::exchange(_held, {})) {
        HeldRequest request{held.method, held.url.path(QUrl::FullyEncoded), false, false};
        if (held.url.hasQuery()) request.target += u'?' + held.url.query(QUrl::FullyEncoded);
        const auto connection = held.socket ? _connections.find(held.socket) : _connections.end();
        // Lowered before _restartIdleTimer() below, which starts no timer while the count is above
        // 0. With two requests held on one connection, the timer starts after the second.
        if (connection != _connections.end()) --connection->second->held;
        const bool waiting = held.socket && held.socket->state() == QAbstractSocket::ConnectedState;
        if (waiting || handleAbandoned) {
            _answer(waiting ? held.socket.data() : nullptr, held.method, held.url, held.body, nullptr);
            request.handled = true;
            request.answered = waiting;
        }
        // If the answer was dropped and the socket aborted, its record is gone by now and this
        // call does nothing.
        if (waiting) _restartIdleTimer(held.socket);
        told.push_back(std::move(request));
    }
    return told;
}

void FakeServerHttpHost::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    _requestDone(socket);
    auto responder = makeResponder(request, socket);
    respond(responder, FakeResponse{404, QStringLiteral("Not found"), {}});
}

}  // namespace kelvaro::testing
