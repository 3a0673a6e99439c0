#include "kelvaro_core_desktop/desktop_http_client.h"

#include "foundation/async.h"
#include "foundation/redaction.h"
#include "foundation/send_once_body.h"

#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace kelvaro {

namespace {

// Asks the operating system's settings for every request of this manager only, without
// changing the process-wide proxy configuration.
class SystemProxyFactory final : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override { return systemProxyForQuery(query); }
};

// From this size on, an answer's text is decoded away from the UI thread.
constexpr qsizetype kTextDecodedAwayFrom = 256 * 1024;

ChannelMap failure(const QString& error) {
    ChannelMap answer;
    answer.insert(QStringLiteral("success"), false);
    answer.insert(QStringLiteral("error"), error);
    return answer;
}

// The errors QNetworkReply derives from an HTTP status of 400 and above once the whole answer
// has arrived. They say nothing the status does not: such an answer is complete.
bool isStatusError(int status, QNetworkReply::NetworkError error) {
    if (status < 400) return false;
    switch (error) {
        case QNetworkReply::ProtocolInvalidOperationError:      // 400, 418
        case QNetworkReply::AuthenticationRequiredError:        // 401
        case QNetworkReply::ContentAccessDenied:                // 403
        case QNetworkReply::ContentNotFoundError:               // 404
        case QNetworkReply::ContentOperationNotPermittedError:  // 405
        case QNetworkReply::ProxyAuthenticationRequiredError:   // 407
        case QNetworkReply::ContentConflictError:               // 409
        case QNetworkReply::ContentGoneError:                   // 410
        case QNetworkReply::UnknownContentError:                // other 4xx
        case QNetworkReply::InternalServerError:                // 500
        case QNetworkReply::OperationNotImplementedError:       // 501
        case QNetworkReply::ServiceUnavailableError:            // 503
        case QNetworkReply::UnknownServerError:                 // other 5xx
            return true;
        default:
            return false;
    }
}

}  // namespace

QString transportFailureText(QNetworkReply::NetworkError error, const QUrl& url, const QString& qtText) {
    // A name that does not resolve is told in the words the callers look for, with the host
    // alone; Qt's other texts may quote the whole address, user-info and query included.
    if (error == QNetworkReply::HostNotFoundError) return QStringLiteral("Failed host lookup: '%1'").arg(url.host());
    return redactUrlsIn(qtText);
}

namespace {

QString errorTextOf(const QNetworkReply& reply) {
    return transportFailureText(reply.error(), reply.url(), reply.errorString());
}

// Cookies would carry one server's session into the next request: none are kept or sent.
class NoCookieJar final : public QNetworkCookieJar {
public:
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

std::optional<QUrl> urlOf(const NativeRequest& r) {
    QUrl url;
    url.setScheme(r.scheme);
    url.setHost(r.host, QUrl::TolerantMode);
    if (r.port > 0) url.setPort(r.port);
    // The path arrives percent-encoded, with its query after the first "?".
    const auto q = r.path.indexOf(u'?');
    url.setPath(q < 0 ? r.path : r.path.left(q), QUrl::TolerantMode);
    if (q >= 0) url.setQuery(r.path.mid(q + 1), QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    return url;
}

// Aborts a reply when neither its upload nor its download has moved for the given time.
class ProgressDeadline {
public:
    ProgressDeadline(std::shared_ptr<TimerFactory> timers, std::chrono::milliseconds limit,
                     QPointer<QNetworkReply> reply)
        : _timers(std::move(timers)), _limit(limit), _reply(std::move(reply)) {
        _arm();
    }
    // Called with the byte counts the reply reports; a count that did not grow is no progress.
    void moved(qint64 sent, qint64 received) {
        if (_stopped || (sent <= _sent && received <= _received)) return;
        _sent = std::max(_sent, sent);
        _received = std::max(_received, received);
        _arm();
    }
    bool timedOut() const { return _timedOut; }
    void stop() {
        _stopped = true;
        _timer.reset();
    }

private:
    void _arm() {
        // The handle replaced cancels the previous count.
        _timer = _timers->singleShot(_limit, [this] {
            _timedOut = true;
            _stopped = true;
            if (_reply) _reply->abort();
        });
    }

    std::shared_ptr<TimerFactory> _timers;
    std::chrono::milliseconds _limit;
    QPointer<QNetworkReply> _reply;
    std::unique_ptr<TimerHandle> _timer;
    qint64 _sent = 0;
    qint64 _received = 0;
    bool _timedOut = false;
    bool _stopped = false;
};

}  // namespace

DesktopHttpClient::DesktopHttpClient(std::shared_ptr<TimerFactory> timers) : _timers(std::move(timers)) {}

// Made for the first request: the program's start, which sends none, does not wait for it.
QNetworkAccessManager& DesktopHttpClient::_manager() {
    if (!_network) {
        _network = std::make_unique<QNetworkAccessManager>();
        _network->setProxyFactory(new SystemProxyFactory);  // the manager takes ownership
        _network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        _network->setCookieJar(new NoCookieJar);  // the manager takes ownership
    }
    return *_network;
}

DesktopHttpClient::~DesktopHttpClient() = default;

QCoro::Task<ChannelMap> DesktopHttpClient::perform(NativeRequest request) {
    const auto url = urlOf(request);
    if (!url) co_return failure(QStringLiteral("Invalid request address"));
    if (request.timeoutSeconds <= 0) co_return failure(QStringLiteral("Invalid time-out"));

    QNetworkRequest req(*url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it)
        req.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    if (request.acceptHeader) req.setRawHeader("Accept", request.acceptHeader->toUtf8());

    const QByteArray body =
        request.dataBytes ? *request.dataBytes : (request.data ? request.data->toUtf8() : QByteArray());
    QNetworkReply* raw = nullptr;
    if (request.method == QLatin1String("GET"))
        raw = _manager().get(req);
    else if (request.method == QLatin1String("HEAD"))
        raw = _manager().head(req);
    else if (request.method == QLatin1String("POST")) {
        // Handed to the network layer as it is, with its length, so that it is read only once.
        req.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        req.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        auto* upload = new SendOnceBody(body);
        raw = _manager().post(req, upload);
        upload->setParent(raw);
    } else
        co_return failure(QStringLiteral("Unsupported method ") + request.method);

    QPointer<QNetworkReply> reply(raw);
    // The time-out bounds the time without progress: it starts again whenever bytes of the request
    // leave or bytes of the answer arrive, so that a body of megabytes on a slow link is not cut
    // at the same point on every try, while a server that stops answering is still given up on.
    auto watch = std::make_shared<ProgressDeadline>(_timers, std::chrono::seconds(request.timeoutSeconds), reply);
    QObject::connect(raw, &QNetworkReply::uploadProgress, raw, [watch](qint64 sent, qint64) { watch->moved(sent, 0); });
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw,
                     [watch](qint64 received, qint64) { watch->moved(0, received); });

    if (!reply->isFinished()) co_await qCoro(reply.data(), &QNetworkReply::finished);
    const bool timedOut = watch->timedOut();
    watch->stop();
    if (!reply) co_return failure(QStringLiteral("The request was cancelled"));
    reply->deleteLater();

    if (timedOut)
        co_return failure(
            QStringLiteral("The request timed out after %1 seconds without progress").arg(request.timeoutSeconds));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status <= 0) co_return failure(errorTextOf(*reply));
    // An answer that broke off after its status line (a body cut mid-transfer) is no answer:
    // the caller would take a part for the whole.
    if (reply->error() != QNetworkReply::NoError && !isStatusError(status, reply->error()))
        co_return failure(errorTextOf(*reply));

    const QByteArray content = reply->readAll();
    // Qt may already hold a status error when the connection drops mid-body; the announced
    // length tells (unless the body came compressed, which Qt unpacks).
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (request.method != QLatin1String("HEAD") && announced.isValid() &&
        reply->rawHeader("Content-Encoding").isEmpty() && announced.toLongLong() != content.size()) {
        co_return failure(QStringLiteral("The answer was cut short after %1 of %2 bytes")
                              .arg(content.size())
                              .arg(announced.toLongLong()));
    }
    ChannelMap answer;
    answer.insert(QStringLiteral("success"), true);
    answer.insert(QStringLiteral("responseStatusCode"), status);
    if (!request.responseHeadersToFetch.isEmpty()) {
        ChannelMap headers;
        for (const auto& name : request.responseHeadersToFetch) {
            const QByteArray key = name.toUtf8();
            if (reply->hasRawHeader(key)) headers.insert(name, QString::fromUtf8(reply->rawHeader(key)));
        }
        answer.insert(QStringLiteral("responseHeaders"), headers);
    }
    answer.insert(QStringLiteral("responseContentAsBytes"), content);
    // The answer of a large vault is megabytes: its text is decoded by a worker. The reply is
    // not read after this point (it is deleted once the loop turns).
    QString text;
    if (content.size() >= kTextDecodedAwayFrom) {
        auto decoding = onWorker([content] { return QString::fromUtf8(content); });
        text = co_await std::move(decoding);
    } else {
        text = QString::fromUtf8(content);
    }
    answer.insert(QStringLiteral("responseContent"), std::move(text));
    co_return answer;
}

}  // namespace kelvaro
