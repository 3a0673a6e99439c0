#pragma once
// Character classes of regular expressions, tested over UTF-16 code units by hand where an
// expression engine would refuse the lone surrogates a text may hold.

namespace kelvaro {

// "\s" of the expressions: ASCII and Unicode white space.
bool isRegexWhitespace(char16_t c);

}  // namespace kelvaro
