#include "business_logic/platform_and_web_services/transport/proxied_request.h"

#include "business_logic/platform_and_web_services/transport/native_proxied_http_request.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"
#include "foundation/redaction.h"
#include "foundation/report_to.h"

#include <stdexcept>

namespace kelvaro {

namespace {

void writeLocalLog(const ProxiedRequest::LocalLogWriter& writer, const QString& line) {
    if (writer) writer(line);
}

const QString kHtmlDocumentStart = QStringLiteral("<!DOCTYPE html>");

bool isBrokenServerAnswer(const ProxiedNativeRequestResult& result) {
    return result.responseContent.startsWith(kHtmlDocumentStart) || result.statusCode >= 500;
}

// Shared by the two JSON operations; they differ in the success line and the story name.
QCoro::Task<KelvaroApiResponse> requestForJSON(QUrl url, QString method, std::optional<QString> data, QString storyName,
                                               bool breadcrumb, std::shared_ptr<ErrorReporter> reporter,
                                               ProxiedRequest::LocalLogWriter localLog) {
    if (!reporter) throw std::invalid_argument("ProxiedRequest: no reporter");
    const QString address = addressOf(url);
    // What logs and exceptions show: no user-info, no query.
    const QString shown = redactedUrl(url);
    std::exception_ptr failure;
    try {
        const auto result = co_await NativeProxiedHttpRequest::requestForJSON(url, method, std::move(data), reporter);
        const QString line =
            method + QStringLiteral(" ") + shown + QStringLiteral(" -> ") + QString::number(result.statusCode);
        if (breadcrumb)
            reporter->addLog(line);
        else
            writeLocalLog(localLog, line);
        if (isBrokenServerAnswer(result)) {
            auto error =
                std::make_exception_ptr(ServerInternalErrorException(result.statusCode, result.responseContent, shown));
            reportTo(*reporter, storyName, error);
            std::rethrow_exception(error);
        }
        co_return KelvaroApiResponse{address, result.responseContent, result.statusCode, result.reasonPhrase};
    } catch (...) {
        failure = std::current_exception();
    }
    writeLocalLog(localLog, method + QStringLiteral(" ") + shown + QStringLiteral(" -> error ") +
                  redactUrlsIn(describeError(failure)));
    std::rethrow_exception(failure);
}

}  // namespace

QCoro::Task<KelvaroApiResponse> ProxiedRequest::postForJSON(QUrl url, boost::json::object body,
                                                            std::shared_ptr<ErrorReporter> reporter,
                                                            LocalLogWriter localLog) {
    return requestForJSON(std::move(url), QStringLiteral("POST"), json::writeQString(body),
                          QStringLiteral("postForJson"), true, std::move(reporter), std::move(localLog));
}

QCoro::Task<KelvaroApiResponse> ProxiedRequest::getForJSON(QUrl url, std::shared_ptr<ErrorReporter> reporter,
                                                           LocalLogWriter localLog) {
    return requestForJSON(std::move(url), QStringLiteral("GET"), std::nullopt, QStringLiteral("getForJSON"), false,
                          std::move(reporter), std::move(localLog));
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
