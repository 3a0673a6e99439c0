#pragma once
// A scripted HTTP server on 127.0.0.1 for the tests: it records every request and answers each
// path as told (status, headers, body), or never answers at all.

#include "support/fake_transport.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMap>
#include <QUrl>

#include <vector>

namespace kelvaro::testing {

class LoopbackHttpServer final : public QAbstractHttpServer {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool neverAnswer = false;
    };
    struct Received {
        QString method;
        QString target;                        // path, and "?" query when there is one
        QMap<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
    };

    LoopbackHttpServer() { port = listen(QHostAddress::LocalHost, 0); }

    void on(const QString& path, Reply reply) { _replies.insert(path, std::move(reply)); }
    // Writes the bytes as they are in place of an answer, then closes the connection.
    void onRaw(const QString& path, QByteArray raw) { _raw.insert(path, std::move(raw)); }
    QUrl url(const QString& target) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(target));
    }

    quint16 port = 0;
    std::vector<Received> received;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        Received r;
        r.method = httpMethodName(request.method());
        r.target = request.url().path(QUrl::FullyEncoded);
        if (request.url().hasQuery()) r.target += u'?' + request.url().query(QUrl::FullyEncoded);
        for (const auto& [name, value] : request.headers()) r.headers.insert(name.toLower(), value);
        r.body = request.body();
        received.push_back(r);

        const Reply reply = _replies.value(request.url().path(), Reply{404, "not found", {}, false});
        if (reply.neverAnswer) return true;
        if (_raw.contains(request.url().path())) {
            socket->write(_raw.value(request.url().path()));
            socket->disconnectFromHost();
            return true;
        }
        auto responder = makeResponder(request, socket);
        responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
        for (const auto& [name, value] : reply.headers) responder.writeHeader(name, value);
        responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
        // The body also ends the header block, so a HEAD answer still writes an empty one.
        responder.writeBody(r.method == QLatin1String("HEAD") ? QByteArray() : reply.body);
        return true;
    }
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    QMap<QString, Reply> _replies;
    QMap<QString, QByteArray> _raw;
};

}  // namespace kelvaro::testing
