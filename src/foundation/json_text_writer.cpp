/*
 * Builds compact JSON text in one growing byte buffer, piece by piece, without a document tree.
 * Writing calls reserve the most bytes they could need, write through a raw pointer, then commit
 * the position reached, so _length marks the end of the real text and the buffer beyond it is
 * spare. _needsComma carries the separator state from one call to the next. The caller supplies
 * the structure: each key before its value, each begin matched by its end. finish hands the text
 * over and resets the state.
 */
#include "foundation/json_text_writer.h"

#include <boost/json/serializer.hpp>
#include <boost/json/value.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <utility>

namespace kelvaro::json {

namespace {

// What boost::json::serialize writes for a byte below 0x80 that it escapes: 0 for none, else
// the letter after the backslash ('u' for \u00XX).
constexpr std::array<char, 128> kEscapes = [] {
    std::array<char, 128> t{};
    for (int c = 0; c < 0x20; ++c) t[std::size_t(c)] = 'u';
    // These must follow the loop, since the short forms replace the 'u' it has just set for the
    // same bytes.
    t['\b'] = 'b';
    t['\t'] = 't';
    t['\n'] = 'n';
    t['\f'] = 'f';
    t['\r'] = 'r';
    t['"'] = '"';
    t['\\'] = '\\';
    return t;
}();

constexpr char kHex[] = "0123456789abcdef";

// Writes the escape of an ASCII byte that needs one; returns the position after it.
char* writeEscape(char* o, unsigned char c) {
    const char e = kEscapes[c];
    *o++ = '\\';
    *o++ = e;
    if (e == 'u') {
        *o++ = '0';
        *o++ = '0';
        *o++ = kHex[c >> 4];
        *o++ = kHex[c & 0x0f];
    }
    return o;
}

bool isHighSurrogate(char16_t c) {
    return c >= 0xd800 && c < 0xdc00;
}
bool isLowSurrogate(char16_t c) {
    return c >= 0xdc00 && c < 0xe000;
}

// UTF-16 straight to escaped UTF-8 between quotes, without the intermediate byte array of
// toUtf8; `o` has room for 6 bytes a unit and the quotes. Null at a lone surrogate, whose
// replacement is left to Qt.
char* writeEscapedUtf16(char* o, const char16_t* p, std::size_t n) {
    *o++ = '"';
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c < 0x80) {
            if (kEscapes[c])
                o = writeEscape(o, static_cast<unsigned char>(c));
            else
                *o++ = char(c);
        } else if (c < 0x800) {
            *o++ = char(0xc0 | (c >> 6));
            *o++ = char(0x80 | (c & 0x3f));
        } else if (isHighSurrogate(c) && i + 1 < n && isLowSurrogate(p[i + 1])) {
            // For example d83d de00 gives 0x10000 + 0xf400 + 0x200 = 0x1f600, written as f0 9f 98
            // 80.
            const char32_t u = 0x10000 + ((char32_t(c) - 0xd800) << 10) + (char32_t(p[i + 1]) - 0xdc00);
            ++i;
            *o++ = char(0xf0 | (u >> 18));
            *o++ = char(0x80 | ((u >> 12) & 0x3f));
            *o++ = char(0x80 | ((u >> 6) & 0x3f));
            *o++ = char(0x80 | (u & 0x3f));
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            return nullptr;
        } else {
            *o++ = char(0xe0 | (c >> 12));
            *o++ = char(0x80 | ((c >> 6) & 0x3f));
            *o++ = char(0x80 | (c & 0x3f));
        }
    }
    *o++ = '"';
    return o;
}

}  // namespace

TextWriter::TextWriter(std::size_t expectedSize) : _buffer(qsizetype(expectedSize), Qt::Uninitialized) {}

void TextWriter::_grow(std::size_t n) {
    // Doubling keeps the copying cheap over many small writes, and the other bound covers a single
    // large one: size 100, length 90 and n 200 give 290. Resizing may move the bytes, so a pointer
    // obtained earlier must not be used afterwards.
    const std::size_t size = std::size_t(_buffer.size());
    _buffer.resize(qsizetype(std::max(2 * size, _length + n)));
}

void TextWriter::_punctuation(char c) {
    char* o = _room(1);
    *o++ = c;
    _commit(o);
}

void TextWriter::_escapedUtf8(std::string_view utf8) {
    char* o = _room(6 * utf8.size() + 2);
    *o++ = '"';
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        // The range test comes first because the table has only 128 entries; bytes of longer
        // sequences are copied unchanged.
        if (c < 0x80 && kEscapes[c])
            o = writeEscape(o, c);
        else
            *o++ = ch;
    }
    *o++ = '"';
    _commit(o);
}

void TextWriter::beginObject() {
    _beforeValue();
    _punctuation('{');
    _needsComma = false;
}

void TextWriter::endObject() {
    _punctuation('}');
    // The closed container is itself a value, so a sibling after it needs a comma.
    _needsComma = true;
}

void TextWriter::beginArray() {
    _beforeValue();
    _punctuation('[');
    _needsComma = false;
}

void TextWriter::endArray() {
    _punctuation(']');
    _needsComma = true;
}

void TextWriter::key(std::string_view name) {
    _beforeValue();
    _escapedUtf8(name);
    _punctuation(':');
    // The value after the colon belongs to this key and takes no comma.
    _needsComma = false;
}

void TextWriter::string(const QString& text) {
    _beforeValue();
    const std::size_t n = std::size_t(text.size());
    char* end = writeEscapedUtf16(_room(6 * n + 2), reinterpret_cast<const char16_t*>(text.constData()), n);
    if (end) {
        _commit(end);
    } else {
        // Nothing was committed, so the partial output is simply overwritten. toUtf8 puts a
        // replacement character where the lone surrogate stood.
        const QByteArray utf8 = text.toUtf8();
        _escapedUtf8(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    }
}

void TextWriter::string(std::string_view utf8) {
    _beforeValue();
    _escapedUtf8(utf8);
}

void TextWriter::_literal(std::string_view text) {
    _beforeValue();
    char* o = _room(text.size());
    std::memcpy(o, text.data(), text.size());
    _commit(o + text.size());
}

void TextWriter::null() {
    _literal("null");
}

void TextWriter::boolean(bool b) {
    _literal(b ? "true" : "false");
}

void TextWriter::integer(std::int64_t i) {
    _beforeValue();
    constexpr std::size_t kDigits = 20;  // "-9223372036854775808"
    char* o = _room(kDigits);
    _commit(std::to_chars(o, o + kDigits, i).ptr);
}

void TextWriter::value(const boost::json::value& v) {
    _beforeValue();
    boost::json::serializer serializer;
    serializer.reset(&v);
    constexpr std::size_t kChunk = 4096;
    while (!serializer.done()) {
        // Room is requested anew for each chunk, as growth may move the buffer; only the bytes
        // actually produced are committed.
        char* o = _room(kChunk);
        _commit(o + serializer.read(o, kChunk).size());
    }
}

QByteArray TextWriter::finish() {
    // Cuts off the spare room, which holds no text.
    _buffer.truncate(qsizetype(_length));
    _length = 0;
    _needsComma = false;
    return std::exchange(_buffer, QByteArray());
}

}  // namespace kelvaro::json
