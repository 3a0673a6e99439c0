#include "foundation/utf8.h"

#include <algorithm>

namespace kelvaro {

bool isValidUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        unsigned lo = 0x80, hi = 0xbf;
        if (c >= 0xc2 && c <= 0xdf) len = 2;
        else if (c == 0xe0) { len = 3; lo = 0xa0; }
        else if (c >= 0xe1 && c <= 0xec) len = 3;
        else if (c == 0xed) { len = 3; hi = 0x9f; }
        else if (c >= 0xee && c <= 0xef) len = 3;
        else if (c == 0xf0) { len = 4; lo = 0x90; }
        else if (c >= 0xf1 && c <= 0xf3) len = 4;
        else if (c == 0xf4) { len = 4; hi = 0x8f; }
        else return false;
        if (i + len > n) return false;
        if (p[i + 1] < lo || p[i + 1] > hi) return false;
        for (std::size_t k = 2; k < len; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xbf) return false;
        i += len;
    }
    return true;
}

std::optional<QString> decodeUtf8Strict(std::string_view bytes) {
    if (!isValidUtf8(bytes)) return std::nullopt;
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

std::optional<QString> decodeUtf8Strict(const QByteArray& bytes) {
    return decodeUtf8Strict(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

std::optional<QByteArray> encodeUtf8Strict(const QString& text) {
    const qsizetype n = text.size();
    // Most texts hold no surrogate at all: one tight scan finds the first, if any.
    const auto* units = text.utf16();
    const auto isSurrogate = [](auto unit) { return (unit & 0xF800) == 0xD800; };
    const qsizetype first = std::find_if(units, units + n, isSurrogate) - units;
    for (qsizetype i = first; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= n || !text.at(i + 1).isLowSurrogate()) return std::nullopt;
            ++i;
        } else if (c.isLowSurrogate()) {
            return std::nullopt;
        }
    }
    return text.toUtf8();
}

}  // namespace kelvaro
