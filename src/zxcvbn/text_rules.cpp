/*
 * Classifies and lower-cases UTF-16 text with plain loops and a lookup table. The whole-token
 * tests examine ASCII letters alone, so digits, symbols and accented letters count as neither
 * upper nor lower. Lowering writes exactly as many units as it reads, so an index into the result
 * is also an index into the source.
 */
#include "zxcvbn/text_rules.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace kelvaro::zxcvbn {

bool isShifted(char16_t c) {
    // Built at compile time, one entry per ASCII code; the size check before the lookup makes
    // anything from 0x80 up unshifted.
    static constexpr auto table = [] {
        std::array<bool, 128> shifted{};
        for (char16_t upper = u'A'; upper <= u'Z'; ++upper) shifted[upper] = true;
        for (char16_t symbol : std::u16string_view(u"\"~!@#$%^&*()_+{}|:<>?")) shifted[symbol] = true;
        return shifted;
    }();
    return c < table.size() && table[c];
}

void lowerSameLengthTo(const char16_t* text, qsizetype n, char16_t* out) {
    for (qsizetype k = 0; k < n; ++k) {
        const char16_t c = text[k];
        if (c < 0x80) {
            out[k] = isAsciiUpper(c) ? char16_t(c + 32) : c;
        } else if (QChar::isHighSurrogate(c) && k + 1 < n && QChar::isLowSurrogate(text[k + 1])) {
            // Read before out[k] is written, and out[k + 1] is written last, which lets out be
            // text itself.
            const char16_t low = text[k + 1];
            const char32_t lower = QChar::toLower(QChar::surrogateToUcs4(c, low));
            if (QChar::requiresSurrogates(lower)) {
                out[k] = QChar::highSurrogate(lower);
                out[k + 1] = QChar::lowSurrogate(lower);
            } else {
                // A lower case that fits one unit would shorten the text, so the pair is kept.
                out[k] = c;
                out[k + 1] = low;
            }
            // Steps over the low half, already written with its pair.
            ++k;
        } else {
            // An unpaired surrogate also comes here and passes through as one unit.
            const char32_t lower = QChar::toLower(char32_t(c));
            out[k] = QChar::requiresSurrogates(lower) ? c : char16_t(lower);
        }
    }
}

QString lowerSameLength(QStringView text) {
    QString result(text.size(), Qt::Uninitialized);
    lowerSameLengthTo(text.utf16(), text.size(), reinterpret_cast<char16_t*>(result.data()));
    return result;
}

// "Password" passes; "PassWord" and the single letter "P" do not.
bool matchesStartUpper(QStringView token) {
    if (token.size() < 2 || !isAsciiUpper(token[0].unicode())) return false;
    return std::none_of(token.begin() + 1, token.end(), [](QChar c) { return isAsciiUpper(c.unicode()); });
}

bool matchesEndUpper(QStringView token) {
    if (token.size() < 2 || !isAsciiUpper(token.back().unicode())) return false;
    return std::none_of(token.begin(), token.end() - 1, [](QChar c) { return isAsciiUpper(c.unicode()); });
}

// A token with no letters, such as "123", passes both this test and matchesAllLower.
bool matchesAllUpper(QStringView token) {
    return !token.isEmpty() &&
           std::none_of(token.begin(), token.end(), [](QChar c) { return isAsciiLower(c.unicode()); });
}

bool matchesAllLower(QStringView token) {
    return !token.isEmpty() &&
           std::none_of(token.begin(), token.end(), [](QChar c) { return isAsciiUpper(c.unicode()); });
}

}  // namespace kelvaro::zxcvbn
