/*
 * Building the object puts a handler on its own messenger and registers a method channel companion
 * there as the platform instance, so calls through KelvaroCorePlatform end in perform(). That
 * coroutine turns the channel arguments into a Qt request and the reply into a channel map. The
 * destructor puts the earlier instance back; since that instance is global, nested objects must go
 * in reverse order of creation. Replies arrive only while an event loop runs.
 */
#pragma once
// A companion that performs "makeProxiedNativeRequest" over real HTTP, for tests that talk to
// the fake servers on 127.0.0.1. It refuses any other host. (The desktop companion lives in a
// library above this one.)

#include "foundation/send_once_body.h"
#include "kelvaro_core_platform_interface/kelvaro_core_platform.h"
#include "kelvaro_core_platform_interface/method_channel_kelvaro_core.h"
#include "kelvaro_core_platform_interface/native_request.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace kelvaro::testing {

class LoopbackHttpCompanion {
public:
    LoopbackHttpCompanion() {
        _messenger->setNativeHandler(kKelvaroCoreChannel, [network = _network](QString method, ChannelValue arguments) {
            if (method != QLatin1String("makeProxiedNativeRequest"))
                throw MissingChannelHandlerError(kKelvaroCoreChannel, method);
            return perform(network, std::move(arguments));
        });
        // Read before registerWith replaces the instance; afterwards it would save this companion
        // and the destructor would restore that.
        _previous = KelvaroCorePlatform::instance();
        _companion = MethodChannelKelvaroCore::registerWith(_messenger);
    }
    ~LoopbackHttpCompanion() { KelvaroCorePlatform::setInstance(_previous); }
    LoopbackHttpCompanion(const LoopbackHttpCompanion&) = delete;
    LoopbackHttpCompanion& operator=(const LoopbackHttpCompanion&) = delete;

private:
    // Static with by-value parameters, so a suspended request keeps the network manager alive and
    // needs neither this object nor the handler.
    static QCoro::Task<ChannelValue> perform(std::shared_ptr<QNetworkAccessManager> network, ChannelValue arguments) {
        const auto request = NativeRequest::fromArguments(arguments);
        if (request.host != QLatin1String("127.0.0.1"))
            co_return ChannelMap{{"success", false}, {"error", "only 127.0.0.1 is reached in tests"}};
        QUrl url;
        url.setScheme(request.scheme);
        url.setHost(request.host);
        url.setPort(request.port);
        // "/api/x?a=1" gives q = 6, path "/api/x" and query "a=1"; setPath alone would not treat
        // the '?' as a separator.
        const auto q = request.path.indexOf(QLatin1Char('?'));
        url.setPath(q < 0 ? request.path : request.path.left(q), QUrl::StrictMode);
        if (q >= 0) url.setQuery(request.path.mid(q + 1), QUrl::StrictMode);
        QNetworkRequest http(url);
        for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it)
            http.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
        QPointer<QNetworkReply> reply;
        if (request.method == QLatin1String("POST")) {
            // Sent once, as the program's own transport sends it: a server that acted and then
            // closed the connection is not sent the request again.
            const QByteArray body = request.data.value_or(QString()).toUtf8();
            // Without buffering Qt needs the length of a sequential body up front; it counts UTF-8
            // bytes, not characters.
            http.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
            http.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
            auto* upload = new SendOnceBody(body);
            reply = network->post(http, upload);
            // post() does not take ownership of the device, which must last as long as the reply.
            upload->setParent(reply.data());
        } else {
            reply = network->get(http);
        }
        // A reply that has already finished would not emit the signal again, and the wait would
        // never end.
        if (!reply->isFinished()) co_await qCoro(reply.data(), &QNetworkReply::finished);
        if (!reply) co_return ChannelMap{{"success", false}, {"error", "cancelled"}};
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // With no HTTP response the attribute is empty and reads as 0; a 404 still counts as
        // success here.
        if (status <= 0) co_return ChannelMap{{"success", false}, {"error", reply->errorString()}};
        const QByteArray content = reply->readAll();
        co_return ChannelMap{{"success", true},
                             {"responseStatusCode", status},
                             {"responseContent", QString::fromUtf8(content)},
                             {"responseContentAsBytes", content}};
    }

    std::shared_ptr<QNetworkAccessManager> _network = std::make_shared<QNetworkAccessManager>();
    std::shared_ptr<ChannelMessenger> _messenger = std::make_shared<ChannelMessenger>();
    std::shared_ptr<KelvaroCorePlatform> _previous;
    std::shared_ptr<KelvaroCorePlatform> _companion;
};

}  // namespace kelvaro::testing
