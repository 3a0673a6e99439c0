/*
 * Sends the program's JSON, byte and header requests through the proxied layer and turns the
 * answers into results or exceptions. The two JSON operations share one coroutine: a constant kind
 * gives it the method and the log texts, it awaits the answer, logs it, sorts out broken servers
 * and logs a failure before passing it on. Byte requests skip the logging and the broken-server
 * rule. The basic-authentication probe turns its failures into a plain false.
 */
#include "business_logic/platform_and_web_services/transport/proxied_request.h"

#include "business_logic/platform_and_web_services/transport/proxied_http_request.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"
#include "foundation/redaction.h"
#include "foundation/report_to.h"

#include <stdexcept>

namespace kelvaro {

namespace {

const QString kHtmlDocumentStart = QStringLiteral("<!DOCTYPE html>");

// The start is compared as it stands: leading white space or another letter case does not match. A
// 200 that carries such a page counts as broken just as a 503 does, while a 404 with a JSON body
// does not.
bool isBrokenServerAnswer(const ProxiedNativeRequestResult& result) {
    return result.responseContent.startsWith(kHtmlDocumentStart) || result.statusCode >= 500;
}

// What tells the two JSON operations apart.
struct JsonRequestKind {
    QString method;
    QString storyName;
    // The answer's line: a breadcrumb (which the local log holds too), or a line of the local
    // log alone.
    bool breadcrumb;
    QString answeredLine;  // %1 the address, %2 the status
    QString failedLine;    // %1 the address, %2 the failure
};

// The kinds are statics because the coroutine below keeps only a reference across its await; a
// temporary would be gone by then.
const JsonRequestKind& postKind() {
    static const JsonRequestKind kind{QStringLiteral("POST"), QStringLiteral("postForJson"), true,
                                      QStringLiteral("POST %1 -> %2"), QStringLiteral("POST %1 -> error %2")};
    return kind;
}

const JsonRequestKind& getKind() {
    static const JsonRequestKind kind{QStringLiteral("GET"), QStringLiteral("getForJSON"), false,
                                      QStringLiteral("GET %1 -> %2"), QStringLiteral("GET %1 -> error %2")};
    return kind;
}

// The address and the reporter come by value, so the coroutine's frame owns them while it is
// suspended.
QCoro::Task<KelvaroApiResponse> requestForJSON(QUrl url, const JsonRequestKind& kind, std::optional<QString> data,
                                               std::shared_ptr<ErrorReporter> reporter) {
    // Checked first, since both the answered and the failed line need a reporter.
    if (!reporter) throw std::invalid_argument("ProxiedRequest: no reporter");
    const QString address = addressOf(url);
    // What logs and exceptions show: no user-info, no query.
    const QString shown = redactedUrl(url);
    std::exception_ptr failure;
    try {
        const auto result =
            co_await _proxied_http_request::requestForJSON(url, kind.method, std::move(data), reporter);
        // One multi-argument arg(): a "%1" in the address stays text.
        const QString line = kind.answeredLine.arg(shown, QString::number(result.statusCode));
        // Logged before the status is judged: a 503 leaves its answered line, then a failed line
        // as well.
        if (kind.breadcrumb)
            reporter->addLog(line);
        else
            reporter->writeLocalLog(line);
        if (isBrokenServerAnswer(result)) {
            // One exception object serves both the report and the throw. The rethrow lands in the
            // handler below, which logs it like a transport failure.
            auto error =
                std::make_exception_ptr(ServerInternalErrorException(result.statusCode, result.responseContent, shown));
            reportTo(*reporter, kind.storyName, error);
            std::rethrow_exception(error);
        }
        // The caller gets the full address, query included; the redacted one is for logs and
        // exceptions.
        co_return KelvaroApiResponse{address, result.responseContent, result.statusCode, result.reasonPhrase};
    } catch (...) {
        failure = std::current_exception();
    }
    // The failure's text can hold addresses of its own, so they are redacted too.
    reporter->writeLocalLog(kind.failedLine.arg(shown, redactUrlsIn(describeError(failure))));
    std::rethrow_exception(failure);
}

}  // namespace

QCoro::Task<KelvaroApiResponse> ProxiedRequest::postForJSON(QUrl url, boost::json::object body,
                                                            std::shared_ptr<ErrorReporter> reporter) {
    return requestForJSON(std::move(url), postKind(), json::writeQString(body), std::move(reporter));
}

QCoro::Task<KelvaroApiResponse> ProxiedRequest::getForJSON(QUrl url, std::shared_ptr<ErrorReporter> reporter) {
    return requestForJSON(std::move(url), getKind(), std::nullopt, std::move(reporter));
}

QCoro::Task<std::optional<QByteArray>> ProxiedRequest::getBytes(QUrl url) {
    const auto result = co_await _proxied_http_request::requestBytes(std::move(url));
    co_return result.responseContentAsBytes;
}

QCoro::Task<bool> ProxiedRequest::isHTTPBasicUrl(QUrl url) {
    // Other schemes are answered without a request.
    if (url.scheme() != QLatin1String("https")) co_return false;
    const QString header = QStringLiteral("WWW-Authenticate");
    QStringList toFetch;
    toFetch.append(header);
    bool basic = false;
    try {
        const auto headers = co_await _proxied_http_request::requestHeaders(std::move(url), toFetch);
        // A header the answer lacks reads as an empty text, which gives false.
        basic = headers.value(header).contains(QLatin1String("Basic"), Qt::CaseSensitive);
    } catch (...) {
        basic = false;  // any failure on the way answers false
    }
    co_return basic;
}

}  // namespace kelvaro
