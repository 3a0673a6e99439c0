/*
 * Converts a proxied request into the channel's argument map and back. toArguments writes each
 * field under a fixed key, and fromArguments reads those same keys, so a key or value type changed
 * on one side must change on the other. Required fields go through required(), which turns an
 * absent value into a JsonFormatError naming the key; the first failing key ends the reading and
 * no partly filled request is returned.
 */
#include "kelvaro_core_platform_interface/native_request.h"

#include "foundation/json_io.h"
#include "kelvaro_core_platform_interface/channel_readers.h"

#include <limits>

namespace kelvaro {

namespace {

// An absent value becomes a default-constructed ChannelValue, so its key still stands in the map.
ChannelValue optionalValue(const std::optional<QString>& v) {
    return v ? ChannelValue(*v) : ChannelValue();
}
ChannelValue optionalValue(const std::optional<QByteArray>& v) {
    return v ? ChannelValue(*v) : ChannelValue();
}

// Takes the optional by value so that its content can be moved out; key and expected serve only
// the error.
template <typename T>
T required(std::optional<T> value, const char* key, const char* expected) {
    if (!value) throw JsonFormatError(key, expected);
    return std::move(*value);
}

int requiredInt(const ChannelMap& map, const char* key) {
    const auto v = required(channel::readOptInt(map, QLatin1String(key)), key, "integer");
    // The range is tested before the narrowing cast, so 2147483648 raises JsonFormatError instead
    // of being cut down to an int.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw JsonFormatError(key, "integer within range");
    return int(v);
}

}  // namespace

ChannelMap NativeRequest::toArguments() const {
    ChannelMap headerMap;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) headerMap.insert(it.key(), it.value());
    ChannelList toFetch;
    for (const auto& name : responseHeadersToFetch) toFetch.append(name);
    return {
        {QStringLiteral("host"), host},
        {QStringLiteral("scheme"), scheme},
        {QStringLiteral("path"), path},
        {QStringLiteral("port"), port},
        {QStringLiteral("method"), method},
        {QStringLiteral("data"), optionalValue(data)},
        {QStringLiteral("dataBytes"), optionalValue(dataBytes)},
        {QStringLiteral("acceptHeader"), optionalValue(acceptHeader)},
        {QStringLiteral("timeoutSeconds"), timeoutSeconds},
        {QStringLiteral("headers"), headerMap},
        {QStringLiteral("responseHeadersToFetch"), toFetch},
    };
}

NativeRequest NativeRequest::fromArguments(const ChannelValue& arguments) {
    const auto map = required(channel::asOptMap(arguments, "<arguments>"), "<arguments>", "map");
    NativeRequest r;
    r.host = required(channel::readOptText(map, QStringLiteral("host")), "host", "text");
    r.scheme = required(channel::readOptText(map, QStringLiteral("scheme")), "scheme", "text");
    r.path = required(channel::readOptText(map, QStringLiteral("path")), "path", "text");
    r.port = requiredInt(map, "port");
    r.method = required(channel::readOptText(map, QStringLiteral("method")), "method", "text");
    // The body and the accept header may be absent, so they are stored as read, without
    // required().
    r.data = channel::readOptText(map, QStringLiteral("data"));
    r.dataBytes = channel::readOptBytes(map, QStringLiteral("dataBytes"));
    r.acceptHeader = channel::readOptText(map, QStringLiteral("acceptHeader"));
    r.timeoutSeconds = requiredInt(map, "timeoutSeconds");
    // Absent headers become an empty map and don't fail the request.
    r.headers = channel::readOptTextMap(map, QStringLiteral("headers")).value_or(QMap<QString, QString>());
    const auto v = map.value(QStringLiteral("responseHeadersToFetch"));
    // A none value leaves the list empty. Anything else must be a list of texts, and a single item
    // of another kind fails the whole request.
    if (!channel::isNone(v)) {
        if (v.metaType().id() != QMetaType::QVariantList) throw JsonFormatError("responseHeadersToFetch", "list");
        for (const auto& item : v.toList()) {
            const auto name = channel::textOrAbsent(item);
            if (!name) throw JsonFormatError("responseHeadersToFetch", "list of texts");
            r.responseHeadersToFetch.append(*name);
        }
    }
    return r;
}

}  // namespace kelvaro
