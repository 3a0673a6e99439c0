#pragma once
// Serves fake servers over HTTP on the loopback interface, for the development server and for
// tests that go through a real HTTP client. Requests reach the servers registered with a path
// prefix ("/" for the root, "/pro" ...), synchronously.
//
// Whatever a client sends, the host holds little of it: a request head over 64 KiB is refused
// with 431, a body over the limit (16 MiB) with 413 as soon as its length is known, both before
// the body is buffered; a connection idle for the timeout (30 s) is closed.
//
// It can also play a server that stops answering (pause, resume): requests are still accepted
// and read, and then wait without an answer.

#include "foundation/clock.h"
#include "support/fake_server.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>

#include <chrono>
#include <memory>
#include <unordered_map>
#include <vector>

class QTcpSocket;

namespace kelvaro::testing {

// "GET", "POST", "HEAD", "PUT", "DELETE"; "OTHER" for any other method.
QString httpMethodName(QHttpServerRequest::Method method);

struct FakeServerHttpLimits {
    qint64 maxHeadBytes = 64 * 1024;
    qint64 maxBodyBytes = 16 * 1024 * 1024;
    std::chrono::milliseconds idleTimeout{30'000};
};

class FakeServerHttpHost final : public QAbstractHttpServer {
public:
    using Limits = FakeServerHttpLimits;

    // Idle connections are timed on the given timers (Qt's when null).
    explicit FakeServerHttpHost(Limits limits = {}, std::shared_ptr<TimerFactory> timers = nullptr);
    ~FakeServerHttpHost() override;

    void registerServer(const QString& pathPrefix, std::shared_ptr<FakeServer> server);
    // Listens on 127.0.0.1; 0 picks a free port. Returns the port, or 0 on failure.
    quint16 listenOnLoopback(quint16 port = 0);
    // A server that went down: new connections are refused and open ones are cut. The servers
    // keep what they store; listenOnLoopback(port()) brings them back at the same address.
    void stopListening();
    quint16 port() const { return _port; }
    // "http://127.0.0.1:<port>".
    QString origin() const;
    // Connections accepted and not yet closed.
    int openConnectionCount() const { return int(_connections.size()); }

    // A server that accepts requests and never answers: from now on, each request is read to
    // its end and then held, unhandled and unanswered, its connection kept open however long
    // it waits (the client gives up on its own). Requests under `exceptUnder` ("/test-hooks",
    // say) are still served, so that what resumes the server can reach it. With `from` (a path's
    // end: "/update-perso-vault-events"), the server goes on answering until a request to such a
    // path arrives, and stops answering from that one on.
    void pause(const QString& exceptUnder = QString(), const QString& from = QString());
    struct HeldRequest {
        QString method;
        QString target;         // path, and "?" query when there is one
        bool handled = false;   // the server acted on it
        bool answered = false;  // and its client, still waiting, got the answer
    };
    // Serves requests again. The held ones are handled in the order they arrived when their
    // client still waits; those whose client gave up are let go unhandled, as by a server that
    // never got to them, or, with handleAbandoned, handled all the same, as by a server that
    // worked through its backlog after its clients left (their answers go nowhere). Gives them.
    std::vector<HeldRequest> resume(bool handleAbandoned = false);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Connection;
    void _accept(QTcpSocket* socket);
    void _received(QTcpSocket* socket);
    void _refuse(QTcpSocket* socket, int status);
    void _restartIdleTimer(QTcpSocket* socket);
    void _requestDone(QTcpSocket* socket);
    // Handles a request and answers it on its connection (through the request when it is still
    // at hand; none when the client left).
    void _answer(QTcpSocket* socket, const QString& method, const QUrl& url, const QString& body,
                 const QHttpServerRequest* request);

    Limits _limits;
    std::shared_ptr<TimerFactory> _timers;
    FakeServerRouter _router;
    quint16 _port = 0;
    std::unordered_map<QTcpSocket*, std::shared_ptr<Connection>> _connections;
    bool _paused = false;
    QUrl _servedWhilePaused;  // invalid: none
    QString _pauseFrom;       // the end of the path of the first request held
    struct Held;
    std::vector<Held> _held;
};

}  // namespace kelvaro::testing
