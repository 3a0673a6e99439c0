#pragma once
// Scanning of JSON text written plainly, as our own writers write it, for readers that take
// such text straight into records. Each scan accepts only a narrow, unambiguous form and says
// no to anything else (an escape, a number with a fraction, a control character, bytes that
// are not UTF-8), leaving the text to the full parser: what a scan accepts, the parser reads
// to the same value.

#include <cstdint>
#include <string_view>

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

// A string without escapes, in well-formed UTF-8: its bytes between the quotes, and whether
// they are all ASCII. The cursor must stand on the opening quote; it moves past the closing
// one only on success.
bool scanString(Cursor& at, std::string_view& bytes, bool* ascii = nullptr);

// An integer without fraction or exponent that fits in 18 digits (so within int64); the
// cursor moves past it only on success.
bool scanInteger(Cursor& at, std::int64_t& number);

// Moves past one value of any form, matching brackets and skipping strings with their
// escapes, without checking it any further: the parser reads what is skipped. False when the
// text ends first.
bool skipValue(Cursor& at);

}  // namespace kelvaro::json::plain
