#pragma once
// The character classes and whole-token patterns the estimator tests, written by hand
// over UTF-16 code units (a regex engine would refuse lone surrogates that a password
// may hold).

#include "foundation/char_classes.h"

#include <QString>
#include <QStringView>

namespace kelvaro::zxcvbn {

constexpr bool isAsciiDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
constexpr bool isAsciiUpper(char16_t c) {
    return c >= u'A' && c <= u'Z';
}
constexpr bool isAsciiLower(char16_t c) {
    return c >= u'a' && c <= u'z';
}

// A line terminator, which "." of an expression does not match.
constexpr bool isLineTerminator(char16_t c) {
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

// "\s" of the expressions: ASCII and Unicode white space.
using kelvaro::isRegexWhitespace;

// A shifted character of a US keyboard.
bool isShifted(char16_t c);

// Lower case, one code point at a time, keeping every position of the text (a code
// point whose lower case would change the length stays as it is).
QString lowerSameLength(QStringView text);
// The same into n units at out, which may be text itself.
void lowerSameLengthTo(const char16_t* text, qsizetype n, char16_t* out);

bool matchesStartUpper(QStringView token);
bool matchesEndUpper(QStringView token);
bool matchesAllUpper(QStringView token);
bool matchesAllLower(QStringView token);

// A whole-token expression: its source form and the test written for it.
struct TokenPattern {
    const char* source;
    bool (*matches)(QStringView token);
};

inline constexpr TokenPattern START_UPPER{"^[A-Z][^A-Z]+$", &matchesStartUpper};
inline constexpr TokenPattern END_UPPER{"^[^A-Z]+[A-Z]$", &matchesEndUpper};
inline constexpr TokenPattern ALL_UPPER{"^[^a-z]+$", &matchesAllUpper};
inline constexpr TokenPattern ALL_LOWER{"^[^A-Z]+$", &matchesAllLower};

// A class of one character, and the test written for it.
struct CharPattern {
    const char* source;
    bool (*matches)(char16_t c);
};

inline constexpr CharPattern SHIFTED_RX{R"([~!@#$%^&*()_+QWERTYUIOP{}|ASDFGHJKL:"ZXCVBNM<>?])", &isShifted};

}  // namespace kelvaro::zxcvbn
