#include "kelvaro_core_desktop/desktop_http_client.h"

#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <qcoro/qcorosignal.h>

namespace kelvaro {

namespace {

// Asks the operating system's settings for every request of this manager only, without
// changing the process-wide proxy configuration.
class SystemProxyFactory final : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override { return systemProxyForQuery(query); }
};

ChannelMap failure(const QString& error) {
    ChannelMap answer;
    answer.insert(QStringLiteral("success"), false);
    answer.insert(QStringLiteral("error"), error);
    return answer;
}

// Errors that QNetworkReply derives from the HTTP status itself: the status says it all.
bool isStatusError(QNetworkReply::NetworkError error) {
    const int code = int(error);
    return (code >= 201 && code <= 299) || (code >= 401 && code <= 499);
}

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

}  // namespace

DesktopHttpClient::DesktopHttpClient(std::shared_ptr<TimerFactory> timers)
    : _timers(std::move(timers)), _network(std::make_unique<QNetworkAccessManager>()) {
    _network->setProxyFactory(new SystemProxyFactory);  // the manager takes ownership
    _network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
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
    for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it)
        req.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    if (request.acceptHeader) req.setRawHeader("Accept", request.acceptHeader->toUtf8());

    const QByteArray body =
        request.dataBytes ? *request.dataBytes : (request.data ? request.data->toUtf8() : QByteArray());
    QNetworkReply* raw = nullptr;
    if (request.method == QLatin1String("GET"))
        raw = _network->get(req);
    else if (request.method == QLatin1String("HEAD"))
        raw = _network->head(req);
    else if (request.method == QLatin1String("POST"))
        raw = _network->post(req, body);
    else
        co_return failure(QStringLiteral("Unsupported method ") + request.method);

    QPointer<QNetworkReply> reply(raw);
    auto timedOut = std::make_shared<bool>(false);
    auto deadline = _timers->singleShot(std::chrono::seconds(request.timeoutSeconds), [reply, timedOut] {
        *timedOut = true;
        if (reply) reply->abort();
    });

    if (!reply->isFinished()) co_await qCoro(reply.data(), &QNetworkReply::finished);
    deadline.reset();
    if (!reply) co_return failure(QStringLiteral("The request was cancelled"));
    reply->deleteLater();

    if (*timedOut)
        co_return failure(QStringLiteral("The request timed out after %1 seconds").arg(request.timeoutSeconds));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status <= 0) co_return failure(reply->errorString());

    const QByteArray content = reply->readAll();
    ChannelMap answer;
    answer.insert(QStringLiteral("success"), true);
    answer.insert(QStringLiteral("responseStatusCode"), status);
    answer.insert(QStringLiteral("responseContent"), QString::fromUtf8(content));
    answer.insert(QStringLiteral("responseContentAsBytes"), content);
    if (!request.responseHeadersToFetch.isEmpty()) {
        ChannelMap headers;
        for (const auto& name : request.responseHeadersToFetch) {
            const QByteArray key = name.toUtf8();
            if (reply->hasRawHeader(key)) headers.insert(name, QString::fromUtf8(reply->rawHeader(key)));
        }
        answer.insert(QStringLiteral("responseHeaders"), headers);
    }
    // An answer that broke off after its status line: the status stands, the cut is told.
    if (reply->error() != QNetworkReply::NoError && !isStatusError(reply->error()))
        answer.insert(QStringLiteral("error"), reply->errorString());
    co_return answer;
}

}  // namespace kelvaro
