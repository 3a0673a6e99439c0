/*
 * Checks the field formatters with tables of edits, each field state being a text plus a caret
 * written as one string with a bar at the caret. A row gives the state before an edit, the state
 * the edit leaves and the state expected from the formatter. v() parses the first two and shown()
 * turns the answer back into the same notation, so a wrong text or a wrong caret fails the same
 * string comparison. The last test installs two formatters on a real QLineEdit and drives it with
 * keys and an insertion.
 */
#include "gui/controls/formatters.h"

#include <QLineEdit>
#include <QTest>

#include "qstring_printer.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {
namespace formatters_test {

// "|" marks the caret in the tables below.
TextValue v(const QString& marked) {
    // Without a bar the caret goes to the end: "JOHN" gives position 4, "Jo|HN" gives "JoHN" with
    // position 2.
    const int cursor = static_cast<int>(marked.indexOf(QLatin1Char('|')));
    QString text = marked;
    if (cursor < 0) return {text, static_cast<int>(text.size())};
    text.remove(cursor, 1);
    return {text, cursor};
}

QString shown(const TextValue& value) {
    // QString::insert pads with spaces past the end, so a caret beyond the text shows up as a
    // mismatch too.
    QString out = value.text;
    out.insert(value.cursor, QLatin1Char('|'));
    return out;
}

struct Case {
    const char* name;
    const char* before;
    const char* after;
    const char* expected;
};

void runTable(const std::vector<Case>& cases, const TextFormatter& format) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Decoded before the bar is looked up, so the caret counts UTF-16 units and not the bytes
        // of an accented letter.
        EXPECT_EQ(shown(format(v(QString::fromUtf8(c.before)), v(QString::fromUtf8(c.after)))),
                  QString::fromUtf8(c.expected));
    }
}

TEST(Formatters, ExpiryDateTypingDeletingAndPasting) {
    // The state before the edit decides the result: "12|" becomes "12/|" when it follows "1|", but
    // stays "12|" when it follows "12/|", else the slash could not be deleted.
    runTable(
        {
            {"first digit", "|", "1|", "1|"},
            {"second digit adds the slash", "1|", "12|", "12/|"},
            {"third digit after the slash", "12/|", "12/3|", "12/3|"},
            {"fourth digit", "12/3|", "12/34|", "12/34|"},
            {"delete the last digit", "12/34|", "12/3|", "12/3|"},
            {"delete the third digit keeps the slash", "12/3|", "12/|", "12/|"},
            {"delete the slash removes it", "12/|", "12|", "12|"},
            {"paste four digits", "|", "1234|", "12/34|"},
            {"typed slash after one digit", "1|", "1/|", "1/|"},
            {"a digit typed in the middle puts the caret at the end", "1/|", "13|/", "13/|"},
        },
        expiryDateTextFormatter);
}

TEST(Formatters, CardNumberGroupsOfFour) {
    runTable(
        {
            {"four digits stay", "123|", "1234|", "1234|"},
            {"fifth digit opens a group", "1234|", "12345|", "1234 5|"},
            {"eight digits, no trailing space", "1234 567|", "12345678|", "1234 5678|"},
            {"sixteen digits pasted", "|", "1234567890123456|", "1234 5678 9012 3456|"},
            {"caret at the very start is left as typed", "1234 5678", "|12345678", "|12345678"},
            {"deleting in the middle regroups", "1234 5678|", "123|5678", "1235 678|"},
        },
        blankSpaceEveryFourDigitsFormatter);
}

TEST(Formatters, UpperCaseKeepsTheCaret) {
    runTable(
        {
            {"typed", "m do|", "m doe|", "M DOE|"},
            {"middle", "JOHN", "Jo|HN", "JO|HN"},
            {"accents", "", "élise|", "ÉLISE|"},
        },
        upperCaseTextFormatter);
}

TEST(Formatters, PairingCodeMask) {
    const auto format = [](const TextValue& o, const TextValue& n) {
        return KelvaroFormatters::pairingCodeFormatter().format(o, n);
    };
    // The mask is three groups of eight joined by dashes. In "abcdX|efgh-ijk" the inserted X
    // pushes h into the second group, giving "abcdXefg-hijk" with the caret still at 5.
    runTable(
        {
            {"typing inside a group", "abc|", "abcd|", "abcd|"},
            {"the dash comes with the next character", "abcdefgh|", "abcdefghi|", "abcdefgh-i|"},
            {"no dash before a following character", "abcdefg|", "abcdefgh|", "abcdefgh|"},
            {"paste with junk and spaces", "|", "AB cd_EF.gh 12345678 ZZZZzzzz|", "ABcdEFgh-12345678-ZZZZzzzz|"},
            {"input beyond the mask is cut", "abcdefgh-12345678-ZZZZzzzz|", "abcdefgh-12345678-ZZZZzzzzX|",
             "abcdefgh-12345678-ZZZZzzzz|"},
            {"deleting the dash gives it back", "abcdefgh-i|", "abcdefgh|i", "abcdefgh|-i"},
            {"typing in the middle keeps the caret after the typed character", "abcdefgh-ijk", "abcdX|efgh-ijk",
             "abcdX|efg-hijk"},
            {"caret in the middle follows its character", "abcdefgh-ijk", "abc|defgh-ijk", "abc|defgh-ijk"},
        },
        format);
}

TEST(Formatters, TotpKeyMaskHoldsThirtySixGroupsOfFour) {
    const auto& totp = KelvaroFormatters::totpKeyFormatter();
    // 36 groups of 4 characters make 144 places, and the 35 separators between them bring the mask
    // to 179.
    EXPECT_EQ(totp.mask().size(), 179);
    EXPECT_EQ(totp.placeholderCount(), 144);
    // 56 characters more than the mask holds; they are dropped.
    const QString pasted = QString(200, QLatin1Char('a'));
    const auto out = totp.format({}, {pasted, static_cast<int>(pasted.size())});
    EXPECT_EQ(out.text.size(), 179);
    EXPECT_EQ(totp.unmasked(out.text), QString(144, QLatin1Char('a')));
    EXPECT_EQ(out.text.left(10), QStringLiteral("aaaa aaaa "));
    EXPECT_EQ(totp.format({}, {QStringLiteral("ab-c=d!e"), 8}).text, QStringLiteral("abcd e"));
}

TEST(Formatters, HideCharactersCountsUtf16Units) {
    EXPECT_EQ(hideCharacters(QStringLiteral("1234")), QStringLiteral("****"));
    EXPECT_EQ(hideCharacters(QString()), QString());
    // The emoji is a surrogate pair, so it counts as two units and the letter as one.
    EXPECT_EQ(hideCharacters(QString::fromUtf8("a😀")), QStringLiteral("***"));
}

TEST(Formatters, FieldFormatsWhatTheUserTypesAndPastes) {
    QLineEdit field;
    installFormatters(&field, {[](const TextValue&, const TextValue& n) {
                                   return filterCharacters(n, [](QChar c) { return c.isDigit() || c == u'/'; });
                               },
                               expiryDateTextFormatter});
    // The filter drops the letter, so the text goes from "1" to "12" and the slash is added.
    QTest::keyClicks(&field, QStringLiteral("1a2"));
    EXPECT_EQ(field.text(), QStringLiteral("12/"));
    QTest::keyClicks(&field, QStringLiteral("34"));
    EXPECT_EQ(field.text(), QStringLiteral("12/34"));
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), QStringLiteral("12/"));
    // This one removes the slash itself, which must not come straight back.
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), QStringLiteral("12"));
    field.selectAll();
    field.insert(QStringLiteral("0927"));  // a paste replaces the selection
    EXPECT_EQ(field.text(), QStringLiteral("09/27"));
    EXPECT_EQ(field.cursorPosition(), 5);
}

}  // namespace formatters_test
}  // namespace
}  // namespace kelvaro
