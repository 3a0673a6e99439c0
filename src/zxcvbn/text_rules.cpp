#include "zxcvbn/text_rules.h"

#include <algorithm>

namespace kelvaro::zxcvbn {

bool isShifted(char16_t c) {
    if (isAsciiUpper(c)) return true;
    static constexpr char16_t symbols[] = u"\"~!@#$%^&*()_+{}|:<>?";
    return std::find(std::begin(symbols), std::end(symbols) - 1, c) != std::end(symbols) - 1;
}

QString lowerSameLength(QStringView text) {
    QString result(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    const qsizetype n = text.size();
    for (qsizetype k = 0; k < n; ++k) {
        const char16_t c = text[k].unicode();
        if (c < 0x80) {
            out[k] = isAsciiUpper(c) ? char16_t(c + 32) : c;
        } else if (QChar::isHighSurrogate(c) && k + 1 < n && text[k + 1].isLowSurrogate()) {
            const char32_t lower = QChar::toLower(QChar::surrogateToUcs4(c, text[k + 1].unicode()));
            if (QChar::requiresSurrogates(lower)) {
                out[k] = QChar::highSurrogate(lower);
                out[k + 1] = QChar::lowSurrogate(lower);
            } else {
                out[k] = c;
                out[k + 1] = text[k + 1].unicode();
            }
            ++k;
        } else {
            const char32_t lower = QChar::toLower(char32_t(c));
            out[k] = QChar::requiresSurrogates(lower) ? c : char16_t(lower);
        }
    }
    return result;
}

bool matchesStartUpper(QStringView token) {
    if (token.size() < 2 || !isAsciiUpper(token[0].unicode())) return false;
    return std::none_of(token.begin() + 1, token.end(), [](QChar c) { return isAsciiUpper(c.unicode()); });
}

bool matchesEndUpper(QStringView token) {
    if (token.size() < 2 || !isAsciiUpper(token.back().unicode())) return false;
    return std::none_of(token.begin(), token.end() - 1, [](QChar c) { return isAsciiUpper(c.unicode()); });
}

bool matchesAllUpper(QStringView token) {
    return !token.isEmpty() &&
           std::none_of(token.begin(), token.end(), [](QChar c) { return isAsciiLower(c.unicode()); });
}

bool matchesAllLower(QStringView token) {
    return !token.isEmpty() &&
           std::none_of(token.begin(), token.end(), [](QChar c) { return isAsciiUpper(c.unicode()); });
}

}  // namespace kelvaro::zxcvbn
