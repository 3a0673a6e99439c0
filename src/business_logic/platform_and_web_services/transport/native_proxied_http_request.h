#pragma once
// Builds the companion's request maps for the transport and reads its answers.

#include "business_logic/platform_and_web_services/transport/http_response_types.h"
#include "kelvaro_core_platform_interface/native_request.h"

#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace kelvaro {

class ErrorReporter;

class NativeProxiedHttpRequest {
public:
    static constexpr int kJsonTimeoutSeconds = 30;
    static constexpr int kBytesTimeoutSeconds = 30;
    static constexpr int kHeaderTimeoutSeconds = 10;

    // The request maps: JSON ("POST" with its body, or "GET"), bytes ("GET"), headers ("HEAD").
    static NativeRequest jsonRequest(const QUrl& url, const QString& method, std::optional<QString> data);
    static NativeRequest bytesRequest(const QUrl& url);
    static NativeRequest headerRequest(const QUrl& url, QStringList responseHeadersToFetch);

    // Raises HttpTransportException when no HTTP answer arrived; an "error" beside a
    // successful answer is reported as a network note (logged, never sent) and the answer kept.
    // Failures and reports show the address without its user-info and query; reports go to the
    // given reporter (the sending device's).
    static QCoro::Task<ProxiedNativeRequestResult> requestForJSON(QUrl url, QString method, std::optional<QString> data,
                                                                  std::shared_ptr<ErrorReporter> reporter);
    // Any HTTP answer gives its body; none raises HttpTransportException.
    static QCoro::Task<ProxiedNativeRequestBytesResult> requestBytes(QUrl url);
    // The requested headers that the answer holds; a failed request raises CompanionError.
    static QCoro::Task<QMap<QString, QString>> requestHeaders(QUrl url, QStringList responseHeadersToFetch);
};

// The address as text, query included, as it went on the wire.
QString addressOf(const QUrl& url);

}  // namespace kelvaro
