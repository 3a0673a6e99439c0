#pragma once
// Typed reading of channel answers. A missing key and a none value read as absent; a value
// of another type fails with JsonFormatError naming the key and the expected type (never
// the value).

#include "kelvaro_core_platform_interface/message_channel.h"

#include <QMap>
#include <QString>

#include <cstdint>
#include <optional>

namespace kelvaro::channel {

bool isNone(const ChannelValue& value);

// The answer as a map; none gives absent. `what` names the answer in the error text.
std::optional<ChannelMap> asOptMap(const ChannelValue& value, const char* what = "<answer>");
std::optional<QString> asOptText(const ChannelValue& value, const char* what = "<answer>");

std::optional<QString> readOptText(const ChannelMap& map, const QString& key);
std::optional<bool> readOptBool(const ChannelMap& map, const QString& key);
// Integers only (a real number is refused).
std::optional<std::int64_t> readOptInt(const ChannelMap& map, const QString& key);
std::optional<QByteArray> readOptBytes(const ChannelMap& map, const QString& key);
std::optional<ChannelMap> readOptMap(const ChannelMap& map, const QString& key);
// A map whose values are all texts.
std::optional<QMap<QString, QString>> readOptTextMap(const ChannelMap& map, const QString& key);

// For values compared against a table of texts: a text gives itself, anything else absent.
std::optional<QString> textOrAbsent(const ChannelValue& value);

// A real number (an integer is taken as its value), else absent.
std::optional<double> realOrAbsent(const ChannelValue& value);

}  // namespace kelvaro::channel
