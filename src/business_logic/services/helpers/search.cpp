#include "business_logic/services/helpers/search.h"

namespace kelvaro {

namespace {

// Letters that keep a mark of their own after compatibility decomposition (ligatures, strokes
// and slashes): the program's own table folds æ, œ and ø; the strokes fold the same way.
char32_t foldedLetter(char32_t c) {
    switch (c) {
        case U'æ':
            return U'a';
        case U'œ':
        case U'ø':
            return U'o';
        case U'ł':
            return U'l';
        case U'đ':
            return U'd';
        default:
            return c;
    }
}

// The combining marks that write accents on Latin, Greek and Cyrillic letters. The vowel
// signs and other marks of other scripts are part of their letters and stay.
bool isAccent(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

bool isKept(char32_t c) {
    if (c == U'@') return true;
    if (c < 0x80) return (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9');
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

// Plain ASCII decomposes to itself and lowers letter by letter, so the general path below
// gives exactly this; names and addresses are mostly ASCII and this spares the decomposition.
// Writes from out; false, with what it wrote, at the first character beyond ASCII.
template <class Char>
bool asciiForSearchMatch(QStringView text, Char* out, qsizetype& kept) {
    kept = 0;
    for (const QChar ch : text) {
        char16_t c = ch.unicode();
        if (c >= 0x80) return false;
        if (c >= u'A' && c <= u'Z') c = char16_t(c + (u'a' - u'A'));
        if (isKept(c)) out[kept++] = Char(c);
    }
    return true;
}

}  // namespace

QString prepareForSearchMatch(const QString& text) {
    QString result(text.size(), Qt::Uninitialized);
    qsizetype kept = 0;
    if (!asciiForSearchMatch(text, reinterpret_cast<char16_t*>(result.data()), kept))
        return prepareForSearchMatchUnicode(text);
    result.truncate(kept);
    return result;
}

bool appendAsciiForSearchMatch(QStringView text, std::string& out) {
    const std::size_t start = out.size();
    out.resize(start + std::size_t(text.size()));
    qsizetype kept = 0;
    const bool ascii = asciiForSearchMatch(text, out.data() + start, kept);
    out.resize(ascii ? start + std::size_t(kept) : start);
    return ascii;
}

QString prepareForSearchMatchUnicode(const QString& text) {
    // Decomposing first turns every accented letter into its base letter plus marks, and
    // compatibility forms (ﬁ, full-width letters, ①) into plain ones; lower-casing after it
    // also lowers what the decomposition produced.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD).toLower();
    QString result;
    result.reserve(decomposed.size());
    const qsizetype size = decomposed.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = decomposed[i].unicode();
        // Letters outside the basic plane (rarer ideographs, historic scripts) come as pairs.
        if (QChar::isHighSurrogate(c) && i + 1 < size && decomposed[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(decomposed[i].unicode(), decomposed[i + 1].unicode());
            ++i;
        }
        if (isAccent(c)) continue;
        c = foldedLetter(c);
        if (!isKept(c)) continue;
        if (QChar::requiresSurrogates(c)) {
            result.append(QChar(QChar::highSurrogate(c)));
            result.append(QChar(QChar::lowSurrogate(c)));
        } else {
            result.append(QChar(char16_t(c)));
        }
    }
    return result;
}

}  // namespace kelvaro
