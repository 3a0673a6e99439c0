#pragma once
// Scanning of JSON text written plainly, as our own writers write it, for readers that take
// such text straight into records. Each scan accepts only a narrow, unambiguous form and says
// no to anything else (an escape, a number with a fraction, a control character, bytes that
// are not UTF-8), leaving the text to the full parser: what a scan accepts, the parser reads
// to the same value.

#include <bit>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvaro::json::plain {

// The text from `p`, and where it ends.
struct Cursor {
    const char* p;
    const char* end;

    bool atEnd() const { return p == end; }
    char peek() const { return *p; }
    // Skips JSON white space; true when something follows.
    bool skipSpace() {
        while (p != end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
        return p != end;
    }
    // Takes that character (after white space) when it comes next.
    bool take(char c) {
        if (!skipSpace() || *p != c) return false;
        ++p;
        return true;
    }
};

// What scanString does, out of line.
bool scanStringWhole(Cursor& at, std::string_view& bytes, bool* ascii);

// A string without escapes, in well-formed UTF-8: its bytes between the quotes, and whether
// they are all ASCII. The cursor must stand on the opening quote; it moves past the closing
// one only on success.
inline bool scanString(Cursor& at, std::string_view& bytes, bool* ascii = nullptr) {
#if defined(__SSE2__)
    // The usual string, plain ASCII, is taken here, inside the caller's loop, sixteen bytes at
    // a time while that many follow; anything else is left to the whole scan.
    if (at.p != at.end && *at.p == '"') {
        const char* const first = at.p + 1;
        for (const char* q = first; at.end - q >= 16; q += 16) {
            const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
            const auto quotes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, _mm_set1_epi8('"'))));
            const auto others = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
                _mm_cmpeq_epi8(sixteen, _mm_set1_epi8('\\')), _mm_cmplt_epi8(sixteen, _mm_set1_epi8(0x20)))));
            if ((quotes | others) == 0) continue;
            // A quote before any other special byte ends the string.
            if (quotes == 0 || (others & ((quotes & (0u - quotes)) - 1)) != 0) break;
            const char* const quote = q + std::countr_zero(quotes);
            bytes = std::string_view(first, std::size_t(quote - first));
            if (ascii != nullptr) *ascii = true;
            at.p = quote + 1;
            return true;
        }
    }
#endif
    return scanStringWhole(at, bytes, ascii);
}

// An integer without fraction or exponent that fits in 18 digits (so within int64); the
// cursor moves past it only on success.
bool scanInteger(Cursor& at, std::int64_t& number);

// Moves past one value of any form, matching brackets and skipping strings with their
// escapes, without checking it any further: the parser reads what is skipped. False when the
// text ends first.
bool skipValue(Cursor& at);

}  // namespace kelvaro::json::plain
