#pragma once
// Reading of JSON files whose end may be damaged (a stray tail, a cut-off write): the
// longest prefix that parses is used, and the damaged text is kept beside the file.

#include <boost/json/value.hpp>

#include <QByteArray>
#include <QString>

#include <optional>
#include <string_view>

namespace kelvaro {

struct RepairedJson {
    // None when the text is 2 characters or fewer, or when no longer prefix parses.
    std::optional<boost::json::value> value;
    // Whether the text had to be cut (it did not parse whole).
    bool repaired = false;
};

// A text of 2 characters or fewer gives none. Otherwise the text is parsed; when it is not
// valid JSON, characters are dropped from its end until a prefix of more than 2 characters
// parses. Found in one pass rather than by parsing every prefix, so a large damaged file
// cannot stall start-up.
RepairedJson parseJsonWithRepair(std::string_view text);

// Writes the bytes beside the file as "<file name>.unreadable-<n>" (owner-only), reusing a
// copy that already holds the same bytes; answers the copy's file name. Throws
// FileAccessError when it cannot be written.
QString keepUnreadableCopy(const QString& path, const QByteArray& bytes);

}  // namespace kelvaro
