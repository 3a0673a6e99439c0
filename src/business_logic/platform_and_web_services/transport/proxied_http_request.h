#pragma once
// The layer between the public requests and the companion: each operation goes to its native
// variant. Another platform's transport would stand here instead.

#include "business_logic/platform_and_web_services/transport/native_proxied_http_request.h"

namespace kelvaro::_proxied_http_request {

inline QCoro::Task<ProxiedNativeRequestResult> requestForJSON(QUrl url, QString method, std::optional<QString> data,
                                                             std::shared_ptr<ErrorReporter> reporter) {
    return NativeProxiedHttpRequest::requestForJSON(std::move(url), std::move(method), std::move(data),
                                                    std::move(reporter));
}

inline QCoro::Task<ProxiedNativeRequestBytesResult> requestBytes(QUrl url) {
    return NativeProxiedHttpRequest::requestBytes(std::move(url));
}

inline QCoro::Task<QMap<QString, QString>> requestHeaders(QUrl url, QStringList responseHeadersToFetch) {
    return NativeProxiedHttpRequest::requestHeaders(std::move(url), std::move(responseHeadersToFetch));
}

}  // namespace kelvaro::_proxied_http_request
