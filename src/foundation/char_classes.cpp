/*
 * Tests one UTF-16 code unit for white space, with a switch for the scattered characters and a
 * range test for U+2000 to U+200A.
 */
#include "foundation/char_classes.h"

namespace kelvaro {

bool isRegexWhitespace(char16_t c) {
    switch (c) {
        case u'\t':
        case u'\n':
        case 0x0B:
        case 0x0C:
        case u'\r':
        case u' ':
        case 0x00A0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
        case 0xFEFF:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

}  // namespace kelvaro
