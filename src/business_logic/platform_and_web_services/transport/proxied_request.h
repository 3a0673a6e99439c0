#pragma once
// The program's HTTP transport. Each request is described to the native companion, which
// performs it; this layer applies the program-wide rules for broken servers (an HTML page, a
// status of 500 and above), logs every JSON request with its outcome and raises typed
// exceptions. Log lines and exceptions show the address without its user-info and query. It
// never retries and keeps no state between requests.

#include "foundation/kelvaro_api_response.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>
#include <boost/json/object.hpp>

#include <memory>
#include <optional>

namespace kelvaro {

class ErrorReporter;

class ProxiedRequest {
public:
    ProxiedRequest() = delete;

    // Any status from 1 to 499 is returned for the caller to judge. 500 and above, or a body
    // that begins with "<!DOCTYPE html>", raises ServerInternalErrorException (reported); no
    // HTTP answer raises HttpTransportException. Every request leaves a line: "POST <url> ->
    // <status>" as a breadcrumb, "GET <url> -> <status>" in the local log alone, and "<method>
    // <url> -> error <failure>" in the local log when it fails. Breadcrumbs, lines and reports go
    // to the reporter of the device that sends the request (required: std::invalid_argument
    // without one).
    static QCoro::Task<KelvaroApiResponse> postForJSON(QUrl url, boost::json::object body,
                                                       std::shared_ptr<ErrorReporter> reporter);
    static QCoro::Task<KelvaroApiResponse> getForJSON(QUrl url, std::shared_ptr<ErrorReporter> reporter);
    // The body of any HTTP answer, whatever its status; no answer raises HttpTransportException.
    static QCoro::Task<std::optional<QByteArray>> getBytes(QUrl url);
    // Whether an "https" site asks for HTTP basic authentication; false on any failure.
    static QCoro::Task<bool> isHTTPBasicUrl(QUrl url);
};

}  // namespace kelvaro
