#pragma once
// What the native request layer hands to the public transport operations.

#include <QByteArray>
#include <QString>

#include <optional>

namespace kelvaro {

struct ProxiedNativeRequestResult {
    int statusCode = 0;
    QString responseContent;
    QString reasonPhrase;  // the status code in decimal
    bool operator==(const ProxiedNativeRequestResult&) const = default;
};

struct ProxiedNativeRequestBytesResult {
    std::optional<QByteArray> responseContentAsBytes;
    bool operator==(const ProxiedNativeRequestBytesResult&) const = default;
};

}  // namespace kelvaro
