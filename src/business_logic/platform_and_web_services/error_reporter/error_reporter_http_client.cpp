/*
 * Turns a URL, headers and body into a NativeRequest, sends it through KelvaroPlatform and reduces
 * the answer map to a status and a body. An HTTP error status is returned as a normal response;
 * only a missing or unsuccessful answer throws.
 */
#include "business_logic/platform_and_web_services/error_reporter/error_reporter_http_client.h"

#include "kelvaro_core_platform_interface/channel_readers.h"
#include "kelvaro_core_platform_interface/companion_errors.h"
#include "kelvaro_core_platform_interface/kelvaro_platform.h"

namespace kelvaro {

NativeRequest SentryNativeHttpClient::requestOf(const QUrl& url, const QMap<QString, QString>& headers,
                                                const QByteArray& body) {
    NativeRequest r;
    r.host = url.host(QUrl::FullyEncoded);
    r.scheme = url.scheme();
    const QString query = url.query(QUrl::FullyEncoded);
    // The "?" is added only when there is a query: path "/a" with query "b=1" gives "/a?b=1",
    // without one just "/a".
    r.path = url.path(QUrl::FullyEncoded) + (query.isEmpty() ? QString() : QStringLiteral("?") + query);
    r.port = url.port(r.scheme == QLatin1String("https") ? 443 : 80);
    r.method = QStringLiteral("POST");
    r.dataBytes = body;
    r.timeoutSeconds = kTimeoutSeconds;
    r.headers = headers;
    return r;
}

QCoro::Task<SentryHttpResponse> SentryNativeHttpClient::send(QUrl url, QMap<QString, QString> headers,
                                                             QByteArray body) {
    const auto answer = co_await KelvaroPlatform::sendNativeRequest(requestOf(url, headers, body));
    if (!answer) throw CompanionError(QStringLiteral("makeProxiedNativeRequest answered nothing"));
    // An absent flag counts as failure too, since an empty optional differs from true.
    if (channel::readOptBool(*answer, QStringLiteral("success")) != true)
        throw CompanionError(
            channel::textOrAbsent(answer->value(QStringLiteral("error"))).value_or(QStringLiteral("null")));
    SentryHttpResponse response;
    // A missing status becomes 0, and a missing body becomes empty.
    response.statusCode = int(channel::readOptInt(*answer, QStringLiteral("responseStatusCode")).value_or(0));
    response.body = channel::readOptBytes(*answer, QStringLiteral("responseContentAsBytes")).value_or(QByteArray());
    co_return response;
}

}  // namespace kelvaro
