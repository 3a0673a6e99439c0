#pragma once
// The error-reporting service's stand-in for the tests: an HTTP server on 127.0.0.1 that records
// every request and accepts it, and a companion whose proxied requests really go over HTTP.

#include "kelvaro_core_platform_interface/kelvaro_core_platform.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <qcoro/qcorosignal.h>

#include <vector>

namespace kelvaro::testing {

class RecordingHttpServer final : public QAbstractHttpServer {
public:
    struct Received {
        QHttpServerRequest::Method method;
        QString path;
        QMap<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
    };

    RecordingHttpServer() { port = listen(QHostAddress::LocalHost, 0); }

    quint16 port = 0;
    std::vector<Received> received;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        Received r{request.method(), request.url().path(), {}, request.body()};
        for (const auto& [name, value] : request.headers()) r.headers.insert(name.toLower(), value);
        received.push_back(r);
        auto responder = makeResponder(request, socket);
        const QByteArray body = R"({"id":"accepted"})";
        responder.writeStatusLine(QHttpServerResponder::StatusCode::Ok);
        responder.writeHeader("Content-Length", QByteArray::number(body.size()));
        responder.writeBody(body);
        return true;
    }
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}
};

// Performs "makeProxiedNativeRequest" over QNetworkAccessManager, as the desktop companion does,
// and records each request map.
class LoopbackPlatform final : public KelvaroCorePlatform {
public:
    std::vector<NativeRequest> requests;
    QString failWith;  // when set, no request goes out and the answer is this failure

    QCoro::Task<std::optional<ChannelMap>> sendNativeRequest(NativeRequest request) override {
        requests.push_back(request);
        if (!failWith.isEmpty())
            co_return ChannelMap{{QStringLiteral("success"), false}, {QStringLiteral("error"), failWith}};
        QNetworkRequest http(
            QUrl(QStringLiteral("%1://%2:%3%4").arg(request.scheme, request.host).arg(request.port).arg(request.path)));
        for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it)
            http.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
        QNetworkReply* reply = _network.post(http, request.dataBytes.value_or(QByteArray()));
        co_await qCoro(reply, &QNetworkReply::finished);
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            co_return ChannelMap{{QStringLiteral("success"), false}, {QStringLiteral("error"), reply->errorString()}};
        co_return ChannelMap{{QStringLiteral("success"), true},
                             {QStringLiteral("responseStatusCode"), status.toInt()},
                             {QStringLiteral("responseContentAsBytes"), reply->readAll()}};
    }

private:
    QNetworkAccessManager _network;
};

}  // namespace kelvaro::testing
