/*
 * Reads typed values out of channel answers by checking the exact stored type first, so QVariant's
 * own conversions never turn, say, the text "1" into a number. The asOpt and readOpt functions
 * give none for an absent value and throw JsonFormatError for a wrong type; the OrAbsent ones give
 * none in both cases.
 */
#include "kelvaro_core_platform_interface/channel_readers.h"

#include "foundation/json_io.h"

#include <QMetaType>

#include <limits>

namespace kelvaro::channel {

namespace {

int typeOf(const ChannelValue& v) {
    return v.metaType().id();
}

bool isInteger(const ChannelValue& v) {
    switch (typeOf(v)) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
            return true;
        // Accepted up to 9223372036854775807, the largest value the signed 64-bit result can hold;
        // one more counts as not an integer.
        case QMetaType::ULongLong:
            return v.toULongLong() <= std::uint64_t(std::numeric_limits<std::int64_t>::max());
        default:
            return false;
    }
}

[[noreturn]] void fail(const QString& key, const char* expected) {
    throw JsonFormatError(key.toStdString(), expected);
}

}  // namespace

// An empty or null QString is not none: it still has the text type and is read as a text that is
// present.
bool isNone(const ChannelValue& value) {
    return !value.isValid() || typeOf(value) == QMetaType::Nullptr;
}

std::optional<ChannelMap> asOptMap(const ChannelValue& value, const char* what) {
    if (isNone(value)) return std::nullopt;
    if (typeOf(value) != QMetaType::QVariantMap) throw JsonFormatError(what, "map");
    return value.toMap();
}

std::optional<QString> asOptText(const ChannelValue& value, const char* what) {
    if (isNone(value)) return std::nullopt;
    if (typeOf(value) != QMetaType::QString) throw JsonFormatError(what, "text");
    return value.toString();
}

std::optional<QString> readOptText(const ChannelMap& map, const QString& key) {
    // A missing key yields an invalid value, so it reads the same as a key that holds null. The
    // other readers by key rely on this too.
    const auto v = map.value(key);
    if (isNone(v)) return std::nullopt;
    if (typeOf(v) != QMetaType::QString) fail(key, "text");
    return v.toString();
}

std::optional<bool> readOptBool(const ChannelMap& map, const QString& key) {
    const auto v = map.value(key);
    if (isNone(v)) return std::nullopt;
    // Numbers are not taken as booleans: 0 and 1 throw.
    if (typeOf(v) != QMetaType::Bool) fail(key, "boolean");
    return v.toBool();
}

std::optional<std::int64_t> readOptInt(const ChannelMap& map, const QString& key) {
    const auto v = map.value(key);
    if (isNone(v)) return std::nullopt;
    if (!isInteger(v)) fail(key, "integer");
    return v.toLongLong();
}

std::optional<QByteArray> readOptBytes(const ChannelMap& map, const QString& key) {
    const auto v = map.value(key);
    if (isNone(v)) return std::nullopt;
    if (typeOf(v) != QMetaType::QByteArray) fail(key, "byte array");
    return v.toByteArray();
}

std::optional<ChannelMap> readOptMap(const ChannelMap& map, const QString& key) {
    const auto v = map.value(key);
    if (isNone(v)) return std::nullopt;
    if (typeOf(v) != QMetaType::QVariantMap) fail(key, "map");
    return v.toMap();
}

std::optional<QMap<QString, QString>> readOptTextMap(const ChannelMap& map, const QString& key) {
    const auto inner = readOptMap(map, key);
    if (!inner) return std::nullopt;
    QMap<QString, QString> out;
    for (auto it = inner->cbegin(); it != inner->cend(); ++it) {
        // One entry that is not text, null included, rejects the whole map, and the error names
        // the outer key rather than the entry's. An empty inner map gives an empty map, not none.
        if (typeOf(it.value()) != QMetaType::QString) fail(key, "map of texts");
        out.insert(it.key(), it.value().toString());
    }
    return out;
}

std::optional<QString> textOrAbsent(const ChannelValue& value) {
    if (typeOf(value) != QMetaType::QString) return std::nullopt;
    return value.toString();
}

std::optional<double> realOrAbsent(const ChannelValue& value) {
    if (typeOf(value) == QMetaType::Double || typeOf(value) == QMetaType::Float) return value.toDouble();
    // Integers are accepted as reals, but beyond 2^53 a double cannot hold each one:
    // 9007199254740993 becomes 9007199254740992.
    if (isInteger(value)) return double(value.toLongLong());
    return std::nullopt;
}

}  // namespace kelvaro::channel
