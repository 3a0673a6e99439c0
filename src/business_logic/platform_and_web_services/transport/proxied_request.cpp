#include "business_logic/platform_and_web_services/transport/proxied_request.h"

#include "business_logic/platform_and_web_services/transport/native_proxied_http_request.h"
#include "foundation/error_reporting.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"
#include "foundation/redaction.h"

#include <mutex>

namespace kelvaro {

namespace {

std::mutex& writerMutex() {
    static std::mutex m;
    return m;
}

std::function<void(const QString&)>& writerSlot() {
    static std::function<void(const QString&)> writer;
    return writer;
}

void writeLocalLog(const QString& line) {
    std::function<void(const QString&)> writer;
    {
        std::lock_guard lock(writerMutex());
        writer = writerSlot();
    }
    if (writer) writer(line);
}

const QString kHtmlDocumentStart = QStringLiteral("<!DOCTYPE html>");

bool isBrokenServerAnswer(const ProxiedNativeRequestResult& result) {
    return result.responseContent.startsWith(kHtmlDocumentStart) || result.statusCode >= 500;
}

// Shared by the two JSON operations; they differ in the success line and the story name.
QCoro::Task<KelvaroApiResponse> requestForJSON(QUrl url, QString method, std::optional<QString> data, QString storyName,
                                               bool breadcrumb) {
    const QString address = addressOf(url);
    // What logs and exceptions show: no user-info, no query.
    const QString shown = redactedUrl(url);
    std::exception_ptr failure;
    try {
        const auto result = co_await NativeProxiedHttpRequest::requestForJSON(url, method, std::move(data));
        const QString line =
            method + QStringLiteral(" ") + shown + QStringLiteral(" -> ") + QString::number(result.statusCode);
        if (breadcrumb)
            addLog(line);
        else
            writeLocalLog(line);
        if (isBrokenServerAnswer(result)) {
            auto error =
                std::make_exception_ptr(ServerInternalErrorException(result.statusCode, result.responseContent, shown));
            reportException(storyName, error);
            std::rethrow_exception(error);
        }
        co_return KelvaroApiResponse{address, result.responseContent, result.statusCode, result.reasonPhrase};
    } catch (...) {
        failure = std::current_exception();
    }
    writeLocalLog(method + QStringLiteral(" ") + shown + QStringLiteral(" -> error ") +
                  redactUrlsIn(describeError(failure)));
    std::rethrow_exception(failure);
}

}  // namespace

void ProxiedRequest::setLocalLogWriter(std::function<void(const QString&)> writer) {
    std::lock_guard lock(writerMutex());
    writerSlot() = std::move(writer);
}

QCoro::Task<KelvaroApiResponse> ProxiedRequest::postForJSON(QUrl url, boost::json::object body) {
    return requestForJSON(std::move(url), QStringLiteral("POST"), json::writeQString(body),
                          QStringLiteral("postForJson"), true);
}

QCoro::Task<KelvaroApiResponse> ProxiedRequest::getForJSON(QUrl url) {
    return requestForJSON(std::move(url), QStringLiteral("GET"), std::nullopt, QStringLiteral("getForJSON"), false);
}

QCoro::Task<std::optional<QByteArray>> ProxiedRequest::getBytes(QUrl url) {
    const auto result = co_await NativeProxiedHttpRequest::requestBytes(std::move(url));
    co_return result.responseContentAsBytes;
}

QCoro::Task<bool> ProxiedRequest::isHTTPBasicUrl(QUrl url) {
    if (url.scheme() != QLatin1String("https")) co_return false;
    const QString header = QStringLiteral("WWW-Authenticate");
    QStringList toFetch;
    toFetch.append(header);
    bool basic = false;
    try {
        const auto headers = co_await NativeProxiedHttpRequest::requestHeaders(std::move(url), toFetch);
        basic = headers.value(header).contains(QLatin1String("Basic"), Qt::CaseSensitive);
    } catch (...) {
        basic = false;  // any failure on the way answers false
    }
    co_return basic;
}

}  // namespace kelvaro
