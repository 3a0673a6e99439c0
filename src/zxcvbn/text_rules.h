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

// SHIFTED_RX: a shifted character of a US keyboard.
bool isShifted(char16_t c);

// Lower case, one code point at a time, keeping every position of the text (a code
// point whose lower case would change the length stays as it is).
QString lowerSameLength(QStringView text);
// The same into n units at out, which may be text itself.
void lowerSameLengthTo(const char16_t* text, qsizetype n, char16_t* out);

// "^[A-Z][^A-Z]+$"
bool matchesStartUpper(QStringView token);
// "^[^A-Z]+[A-Z]$"
bool matchesEndUpper(QStringView token);
// "^[^a-z]+$"
bool matchesAllUpper(QStringView token);
// "^[^A-Z]+$"
bool matchesAllLower(QStringView token);

}  // namespace kelvaro::zxcvbn
