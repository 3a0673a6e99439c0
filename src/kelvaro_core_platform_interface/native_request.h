#pragma once
// One proxied HTTP request as the companion's "makeProxiedNativeRequest" takes it, and the
// answer of the 64-byte key decryption.

#include "kelvaro_core_platform_interface/message_channel.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvaro {

struct NativeRequest {
    QString host;
    QString scheme;                       // such as "https"
    QString path;                         // the path, then "?" and the query when there is one
    int port = 0;                         // the scheme's default when the address names none
    QString method;                       // "GET", "POST" or "HEAD"
    std::optional<QString> data;          // the body as text
    std::optional<QByteArray> dataBytes;  // the body as bytes
    std::optional<QString> acceptHeader;
    int timeoutSeconds = 30;  // the whole request's limit
    QMap<QString, QString> headers;
    QStringList responseHeadersToFetch;

    bool operator==(const NativeRequest&) const = default;

    // The argument map of "makeProxiedNativeRequest" (every key present; absent values as none).
    ChannelMap toArguments() const;
    // The inverse, for the native side; a missing or mistyped key fails with JsonFormatError.
    static NativeRequest fromArguments(const ChannelValue& arguments);
};

}  // namespace kelvaro
