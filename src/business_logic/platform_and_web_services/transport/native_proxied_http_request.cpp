/*
 * Turns a URL into a platform-channel request, awaits the native side's reply map and converts it
 * into a typed result or an exception. The three coroutines share one path: a builder fills the
 * request, `requireAnswer` rejects an absent reply, and the reply's fields are then checked and
 * read. An HTTP error status such as 404 is returned or passed over, not thrown; exceptions stand
 * for a request that got no usable answer. Only the JSON path tells `RequestOutcomes` how the
 * request went.
 */
#include "business_logic/platform_and_web_services/transport/native_proxied_http_request.h"

#include "business_logic/platform_and_web_services/error_reporter/network_io_failure.h"
#include "business_logic/platform_and_web_services/transport/request_outcomes.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/redaction.h"
#include "foundation/report_to.h"
#include "kelvaro_core_platform_interface/channel_readers.h"
#include "kelvaro_core_platform_interface/companion_errors.h"
#include "kelvaro_core_platform_interface/kelvaro_platform.h"

#include <limits>
#include <stdexcept>

namespace kelvaro {

namespace {

// Host, path and query stay percent-encoded, so a path `/a%20b` with query `x=1` becomes
// `/a%20b?x=1`. The fragment is not copied.
NativeRequest baseRequest(const QUrl& url, const QString& method, int timeoutSeconds) {
    NativeRequest r;
    r.host = url.host(QUrl::FullyEncoded);
    r.scheme = url.scheme();
    const QString query = url.query(QUrl::FullyEncoded);
    r.path = url.path(QUrl::FullyEncoded) + (query.isEmpty() ? QString() : QStringLiteral("?") + query);
    // The default applies only when the URL names no port: https gives 443, but https with an
    // explicit 8443 keeps 8443. A scheme other than http and https falls back to 0.
    const int defaultPort = r.scheme == QLatin1String("https") ? 443 : r.scheme == QLatin1String("http") ? 80 : 0;
    r.port = url.port(defaultPort);
    r.method = method;
    r.timeoutSeconds = timeoutSeconds;
    return r;
}

ChannelMap requireAnswer(std::optional<ChannelMap> answer) {
    if (!answer) throw CompanionError(QStringLiteral("makeProxiedNativeRequest answered nothing"));
    return std::move(*answer);
}

// Whether an HTTP answer arrived: "success" true and a status above 0.
std::optional<int> statusOf(const ChannelMap& answer) {
    // An absent flag differs from true as well, so it counts as no answer.
    if (channel::readOptBool(answer, QStringLiteral("success")) != true) return std::nullopt;
    const auto status = channel::readOptInt(answer, QStringLiteral("responseStatusCode")).value_or(0);
    // The range is checked on the wider value, before the cast to int could change it.
    if (status <= 0 || status > std::numeric_limits<int>::max()) return std::nullopt;
    return int(status);
}

// Gives the literal text "null" when the reply carries no error text, so exceptions always have a
// message.
QString errorOf(const ChannelMap& answer) {
    return channel::textOrAbsent(answer.value(QStringLiteral("error"))).value_or(QStringLiteral("null"));
}

}  // namespace

QString addressOf(const QUrl& url) {
    return url.toString(QUrl::FullyEncoded);
}

NativeRequest NativeProxiedHttpRequest::jsonRequest(const QUrl& url, const QString& method,
                                                    std::optional<QString> data) {
    auto r = baseRequest(url, method, kJsonTimeoutSeconds);
    r.data = std::move(data);
    r.acceptHeader = QStringLiteral("application/json");
    r.headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json; Charset=UTF-8"));
    return r;
}

NativeRequest NativeProxiedHttpRequest::bytesRequest(const QUrl& url) {
    return baseRequest(url, QStringLiteral("GET"), kBytesTimeoutSeconds);
}

NativeRequest NativeProxiedHttpRequest::headerRequest(const QUrl& url, QStringList responseHeadersToFetch) {
    auto r = baseRequest(url, QStringLiteral("HEAD"), kHeaderTimeoutSeconds);
    r.responseHeadersToFetch = std::move(responseHeadersToFetch);
    return r;
}

QCoro::Task<ProxiedNativeRequestResult> NativeProxiedHttpRequest::requestForJSON(
    QUrl url, QString method, std::optional<QString> data, std::shared_ptr<ErrorReporter> reporter) {
    // The body is moved, but the method is passed by reference because the exception below still
    // needs it.
    auto request = jsonRequest(url, method, std::move(data));
    const auto answer = requireAnswer(co_await KelvaroPlatform::sendNativeRequest(std::move(request)));
    const auto status = statusOf(answer);
    // Any status tells that the network carried the request; no answer, that it did not.
    RequestOutcomes::instance().notify({RequestOutcomes::originOf(url), status.has_value()});
    // Must stay after the notification, or failed requests would never be recorded as such.
    if (!status) throw HttpTransportException(method, redactedUrl(url), errorOf(answer));
    const auto error = channel::textOrAbsent(answer.value(QStringLiteral("error")));
    if (error && !error->isEmpty()) {
        // A note of the network layer beside a valid answer: kept in the local log, never sent.
        const QString text =
            QStringLiteral(
                "NativeProxiedHttpRequest.requestForJSON %1 returned success %2, but it contained an error: %3")
                .arg(redactedUrl(url), QString::number(*status), *error);
        // The exception is only wrapped for the reporter, not thrown, so the caller still gets the
        // valid answer.
        reportTo(*reporter, QStringLiteral("NativeProxiedHttpRequest.requestForJSON"),
                 std::make_exception_ptr(NetworkIoFailure(NetworkIoFailure::Kind::http, text)));
    }
    // A missing body becomes an empty string.
    co_return ProxiedNativeRequestResult{
        *status, channel::readOptText(answer, QStringLiteral("responseContent")).value_or(QString()),
        QString::number(*status)};
}

QCoro::Task<ProxiedNativeRequestBytesResult> NativeProxiedHttpRequest::requestBytes(QUrl url) {
    const auto answer = requireAnswer(co_await KelvaroPlatform::sendNativeRequest(bytesRequest(url)));
    if (!statusOf(answer)) throw HttpTransportException(QStringLiteral("GET"), redactedUrl(url), errorOf(answer));
    // Missing bytes stay an empty optional, which callers can tell apart from a body of zero
    // length.
    co_return ProxiedNativeRequestBytesResult{channel::readOptBytes(answer, QStringLiteral("responseContentAsBytes"))};
}

QCoro::Task<QMap<QString, QString>> NativeProxiedHttpRequest::requestHeaders(QUrl url,
                                                                             QStringList responseHeadersToFetch) {
    const auto answer = requireAnswer(
        co_await KelvaroPlatform::sendNativeRequest(headerRequest(url, std::move(responseHeadersToFetch))));
    // Only the success flag counts here, not the status, and failure throws `CompanionError`
    // instead of `HttpTransportException`. Absent headers give an empty map.
    if (channel::readOptBool(answer, QStringLiteral("success")) != true) throw CompanionError(errorOf(answer));
    co_return channel::readOptTextMap(answer, QStringLiteral("responseHeaders")).value_or(QMap<QString, QString>());
}

}  // namespace kelvaro
