/*
 * Checks, decodes, measures and writes UTF-8, refusing malformed input instead of replacing it.
 * Decoding runs the byte check first and hands Qt only bytes that passed. Encoding has two ways:
 * one call that returns a new byte array, or a measuring pass followed by a writing pass into the
 * caller's buffer. The writing pass checks nothing itself, so the measuring pass must have
 * accepted the same text first.
 */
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
        // Bounds of the second byte only; the branches narrow them where the full range would let
        // in overlongs, surrogates or points past U+10FFFF. E0 80 80 fails because 80 is below A0,
        // and ED A0 80, which would be U+D800, fails because A0 is above 9F.
        unsigned lo = 0x80, hi = 0xbf;
        if (c >= 0xc2 && c <= 0xdf)
            len = 2;
        else if (c == 0xe0) {
            len = 3;
            lo = 0xa0;
        } else if (c >= 0xe1 && c <= 0xec)
            len = 3;
        else if (c == 0xed) {
            len = 3;
            hi = 0x9f;
        } else if (c >= 0xee && c <= 0xef)
            len = 3;
        else if (c == 0xf0) {
            len = 4;
            lo = 0x90;
        } else if (c >= 0xf1 && c <= 0xf3)
            len = 4;
        else if (c == 0xf4) {
            len = 4;
            hi = 0x8f;
        } else
            return false;
        // Must come before the continuation bytes are read: a lone C3 at the end gives i + 2 > n
        // and is refused without reading past the view.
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
    // D800 to DFFF share their top five bits, so one mask finds both high and low halves.
    const auto isSurrogate = [](auto unit) { return (unit & 0xF800) == 0xD800; };
    const qsizetype first = std::find_if(units, units + n, isSurrogate) - units;
    for (qsizetype i = first; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= n || !text.at(i + 1).isLowSurrogate()) return std::nullopt;
            // Steps over the low half just checked, or the next turn would refuse it as a lone
            // one.
            ++i;
        } else if (c.isLowSurrogate()) {
            return std::nullopt;
        }
    }
    return text.toUtf8();
}

std::optional<std::size_t> utf8LengthStrict(QStringView text) {
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    std::size_t length = 0;
    while (p < end) {
        const char16_t unit = *p++;
        if (unit < 0x80) {
            length += 1;
        } else if (unit < 0x800) {
            length += 2;
        } else if (!QChar::isSurrogate(unit)) {
            length += 3;
        } else {
            // The end is tested before *p is read, so a high half that ends the text is refused.
            if (!QChar::isHighSurrogate(unit) || p == end || !QChar::isLowSurrogate(*p)) return std::nullopt;
            ++p;
            length += 4;
        }
    }
    return length;
}

void writeUtf8(QStringView text, char* out) {
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    auto* o = reinterpret_cast<unsigned char*>(out);
    while (p < end) {
        const char16_t unit = *p++;
        if (unit < 0x80) {
            *o++ = static_cast<unsigned char>(unit);
        } else if (unit < 0x800) {
            *o++ = static_cast<unsigned char>(0xc0 | unit >> 6);
            *o++ = static_cast<unsigned char>(0x80 | (unit & 0x3f));
        } else if (!QChar::isSurrogate(unit)) {
            *o++ = static_cast<unsigned char>(0xe0 | unit >> 12);
            *o++ = static_cast<unsigned char>(0x80 | (unit >> 6 & 0x3f));
            *o++ = static_cast<unsigned char>(0x80 | (unit & 0x3f));
        } else {
            // Takes the low half without an end test, relying on utf8LengthStrict. D83D DE00 gives
            // U+1F600, written as F0 9F 98 80.
            const char32_t point = QChar::surrogateToUcs4(unit, *p++);
            *o++ = static_cast<unsigned char>(0xf0 | point >> 18);
            *o++ = static_cast<unsigned char>(0x80 | (point >> 12 & 0x3f));
            *o++ = static_cast<unsigned char>(0x80 | (point >> 6 & 0x3f));
            *o++ = static_cast<unsigned char>(0x80 | (point & 0x3f));
        }
    }
}

}  // namespace kelvaro
