#include "business_logic/services/helpers/search.h"

namespace kelvaro {

namespace {

// The program's own folding table. After compatibility decomposition only æ, œ and ø still
// need it; the rest is kept so the table reads whole.
QChar foldedLetter(QChar c) {
    static const struct {
        const char16_t* letters;
        char base;
    } table[] = {
        {u"àâªæáäãåā", 'a'}, {u"éèêëęėē", 'e'}, {u"îïìíįī", 'i'}, {u"ôœºöòóõøō", 'o'},
        {u"ûùüúū", 'u'},     {u"ÿ", 'y'},       {u"çćč", 'c'},    {u"ñń", 'n'},
    };
    if (c.unicode() < 0x80) return c;
    for (const auto& row : table)
        if (QStringView(row.letters).contains(c)) return QLatin1Char(row.base);
    return c;
}

}  // namespace

QString prepareForSearchMatch(const QString& text) {
    // Decomposing first turns every accented letter into its base letter plus marks (which
    // the filter below drops), and compatibility forms (ﬁ, full-width letters) into plain ones.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD).toLower();
    QString result;
    result.reserve(decomposed.size());
    for (const QChar raw : decomposed) {
        const QChar c = foldedLetter(raw);
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
            c == QLatin1Char('@'))
            result.append(c);
    }
    return result;
}

}  // namespace kelvaro
