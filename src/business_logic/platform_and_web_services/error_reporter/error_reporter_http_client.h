#pragma once
// The error-reporting client's HTTP: each report goes out through the companion's proxied
// request ("makeProxiedNativeRequest"), always as a POST, within 3 seconds.

#include "kelvaro_core_platform_interface/native_request.h"

#include <QByteArray>
#include <QMap>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace kelvaro {

struct SentryHttpResponse {
    int statusCode = 0;
    QByteArray body;
};

class SentryNativeHttpClient {
public:
    SentryNativeHttpClient() = delete;

    static constexpr int kTimeoutSeconds = 3;

    // The request map: the address's parts, "POST", the body as bytes, the headers, no Accept
    // header, no response headers.
    static NativeRequest requestOf(const QUrl& url, const QMap<QString, QString>& headers, const QByteArray& body);

    // No HTTP answer fails with CompanionError holding the companion's error text.
    static QCoro::Task<SentryHttpResponse> send(QUrl url, QMap<QString, QString> headers, QByteArray body);
};

}  // namespace kelvaro
