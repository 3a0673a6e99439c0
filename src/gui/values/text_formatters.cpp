/*
 * Builds the text to show afresh from what the user just produced, rather than patching the old
 * text, and works out where the caret belongs. Only the expiry formatter looks at the old value,
 * to tell typing from deleting. The mask formatter works in two passes, first collecting the
 * accepted characters, then laying them out along the mask; the shared ones are built on first
 * use.
 */
#include "gui/values/text_formatters.h"

#include <QStringList>

#include <algorithm>

namespace kelvaro {

namespace {

// Only ASCII passes: an accented letter such as é is dropped, which QChar::isLetterOrNumber()
// would let through.
bool isMaskCharacter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

}  // namespace

TextValue expiryDateTextFormatter(const TextValue& oldValue, const TextValue& newValue) {
    const QString& t = newValue.text;
    const int oldLength = static_cast<int>(oldValue.text.size());
    const int n = static_cast<int>(t.size());
    QString r;
    for (int i = 0; i < n; ++i) {
        if (t[i] != QLatin1Char('/')) r += t[i];
        // Typing 2 after 1 grows the text to two characters, so 12 becomes 12/. Deleting the slash
        // of 12/ leaves 12 with oldLength 3, n 2 and i 1, so no slash returns and the user can go
        // on deleting.
        if (i % 2 == 1 && !r.contains(QLatin1Char('/')) && (oldLength < n || n != i + 1)) r += QLatin1Char('/');
    }
    return {r, static_cast<int>(r.size())};
}

TextValue upperCaseTextFormatter(const TextValue&, const TextValue& newValue) {
    QString upper = newValue.text.toUpper();
    return {upper, std::min(newValue.cursor, static_cast<int>(upper.size()))};
}

TextValue blankSpaceEveryFourDigitsFormatter(const TextValue&, const TextValue& newValue) {
    if (newValue.cursor == 0) return newValue;
    const QString& t = newValue.text;
    QString r;
    for (int i = 0; i < t.size(); ++i) {
        r += t[i];
        if ((i + 1) % 4 == 0 && i + 1 != t.size()) r += QLatin1Char(' ');
    }
    return {r, static_cast<int>(r.size())};
}

TextValue filterCharacters(const TextValue& newValue, const std::function<bool(QChar)>& allowed) {
    TextValue out;
    for (int i = 0; i < newValue.text.size(); ++i) {
        if (!allowed(newValue.text[i])) continue;
        // With only digits allowed, 1a2 with the caret at 2 becomes 12 with the caret at 1.
        if (i < newValue.cursor) ++out.cursor;
        out.text += newValue.text[i];
    }
    return out;
}

MaskTextFormatter::MaskTextFormatter(QString mask) : _mask(std::move(mask)) {
    _placeholders = static_cast<int>(_mask.count(QLatin1Char('X')));
}

QString MaskTextFormatter::unmasked(const QString& text) const {
    QString out;
    for (QChar c : text)
        if (isMaskCharacter(c) && out.size() < _placeholders) out += c;
    return out;
}

TextValue MaskTextFormatter::format(const TextValue&, const TextValue& newValue) const {
    // How many accepted characters stand before the caret, counted within the mask's room.
    int acceptedBeforeCursor = 0;
    QString accepted;
    for (int i = 0; i < newValue.text.size(); ++i) {
        const QChar c = newValue.text[i];
        if (!isMaskCharacter(c) || accepted.size() >= _placeholders) continue;
        accepted += c;
        if (i < newValue.cursor) ++acceptedBeforeCursor;
    }
    TextValue out;
    int used = 0;
    // Stops as soon as the accepted characters run out, so eight characters of a pairing code end
    // without a dash and the ninth brings it in.
    for (int m = 0; m < _mask.size() && used < accepted.size(); ++m) {
        if (_mask[m] == QLatin1Char('X')) {
            out.text += accepted[used++];
            // In a pairing code, a caret after eight accepted characters lands at 8, before the
            // dash; after nine it lands at 10, since the dash counts.
            if (used == acceptedBeforeCursor) out.cursor = static_cast<int>(out.text.size());
        } else {
            out.text += _mask[m];  // a separator, put in only before a following character
        }
    }
    if (acceptedBeforeCursor == 0) out.cursor = 0;
    return out;
}

const MaskTextFormatter& KelvaroFormatters::totpKeyFormatter() {
    static const MaskTextFormatter formatter([] {
        QStringList groups;
        for (int i = 0; i < 36; ++i) groups << QStringLiteral("XXXX");
        return groups.join(QLatin1Char(' '));
    }());
    return formatter;
}

const MaskTextFormatter& KelvaroFormatters::pairingCodeFormatter() {
    static const MaskTextFormatter formatter(QStringLiteral("XXXXXXXX-XXXXXXXX-XXXXXXXX"));
    return formatter;
}

QString hideCharacters(const QString& text) {
    return QString(text.size(), QLatin1Char('*'));
}

}  // namespace kelvaro
