#include "business_logic/platform_and_web_services/files/json_repair.h"

#include "business_logic/platform_and_web_services/files/file_io.h"
#include "foundation/json_exact_parse.h"
#include "foundation/json_io.h"

#include <boost/json/stream_parser.hpp>

#include <QFileInfo>

namespace kelvaro {

namespace {

bool isJsonSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// What the program writes, it reads back: the repair reads as deep as every other reader.
boost::json::parse_options documentOptions() {
    boost::json::parse_options options;
    options.max_depth = json::kMaxDocumentDepth;
    return options;
}

std::optional<boost::json::value> tryParse(std::string_view text) {
    if (text.size() <= 2) return std::nullopt;
    return json::tryParse(text);
}

// A top-level number can end at many places; a prefix that parses holds only number
// characters and blanks, so only prefixes up to the first other character are tried.
std::optional<boost::json::value> longestNumberPrefix(std::string_view text) {
    const std::string_view numberChars = "0123456789+-.eE \t\n\r";
    std::size_t bound = text.find_first_not_of(numberChars);
    if (bound == std::string_view::npos) bound = text.size();
    for (std::size_t length = std::min(bound, text.size() - 1); length > 2; --length) {
        if (auto v = tryParse(text.substr(0, length))) return v;
    }
    return std::nullopt;
}

// The longest prefix that parses is the first complete value and the blanks after it: any
// longer prefix holds the character that broke the whole text, and any shorter one stops
// inside the value.
std::optional<boost::json::value> longestParsablePrefix(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && isJsonSpace(text[start])) ++start;
    if (start == text.size()) return std::nullopt;
    const char first = text[start];
    if (first == '-' || (first >= '0' && first <= '9')) return longestNumberPrefix(text);

    boost::json::stream_parser parser(boost::json::storage_ptr(), documentOptions());
    boost::system::error_code ec;
    std::size_t end = parser.write_some(text.data(), text.size(), ec);
    if (ec || !parser.done()) return std::nullopt;
    while (end < text.size() && isJsonSpace(text[end])) ++end;
    if (end >= text.size()) return std::nullopt;  // the whole text, which did not parse
    return tryParse(text.substr(0, end));
}

}  // namespace

RepairedJson parseJsonWithRepair(std::string_view text) {
    if (text.size() <= 2) return {};
    if (auto whole = json::tryParse(text)) return {std::move(whole), false};
    return {longestParsablePrefix(text), true};
}

QString keepUnreadableCopy(const QString& path, const QByteArray& bytes) {
    for (int n = 1;; ++n) {
        const QString copy = setAsidePath(path, n);
        std::optional<QByteArray> existing;
        try {
            existing = readFileIfExists(copy);
        } catch (const FileAccessError&) {
            continue;  // something else is in that place: left alone
        }
        if (existing && *existing != bytes) continue;
        if (!existing) writeFileAtomically(copy, bytes);
        return QFileInfo(copy).fileName();
    }
}

}  // namespace kelvaro
