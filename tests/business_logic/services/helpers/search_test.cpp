#include "business_logic/services/helpers/search.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kelvaro {
namespace {

TEST(SearchTest, PrepareForSearchMatch) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Crème Brûlée", "cremebrulee"},
        {"ÀÂªÆÁÄÃÅĀ àâªæáäãåā", "aaaaaaaaaaaaaaaaaa"},
        {"ÉÈÊËĘĖĒ éèêëęėē", "eeeeeeeeeeeeee"},
        {"ÎÏÌÍĮĪ îïìíįī", "iiiiiiiiiiii"},
        {"ÔŒºÖÒÓÕØŌ ôœºöòóõøō", "oooooooooooooooooo"},
        {"ÛÙÜÚŪ ûùüúū", "uuuuuuuuuu"},
        {"Ÿÿ", "yy"},
        {"ÇĆČ çćč", "cccccc"},
        {"ÑŃ ñń", "nnnn"},
        {"Œuvre", "ouvre"},  // ligatures become one letter
        {"Æsir", "asir"},
        {"Jean-Pierre O'Brien", "jeanpierreobrien"},
        {"ann@Example.COM", "ann@examplecom"},
        {"https://www.example.com:8443/", "httpswwwexamplecom8443"},
        {"", ""},
        {"!?/: -_", ""},
        // Beyond the program's own table: other accents and strokes fold too, compatibility
        // forms become plain letters and digits.
        {"Şahin Žofie Łódź Đorđe", "sahinzofielodzdorde"},
        {"ﬁle ＡＢＣ ①", "fileabc1"},
        // Letters of every script are kept, lower-cased and without accents; the vowel signs
        // of scripts that write them as marks stay with their letters.
        {"Straße", "straße"},
        {"Привет 123", "привет123"},
        {"Ёлка", "елка"},
        {"Ελλάδα", "ελλαδα"},
        {"銀行 口座", "銀行口座"},
        {"𠮷野家", "𠮷野家"},  // outside the basic plane
        {"हिंदी", "हिंदी"},
        {"בנק", "בנק"},
        {"١٢٣", "١٢٣"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(prepareForSearchMatch(QString::fromUtf8(c.text)).toStdString(), c.expected) << c.text;
}

TEST(SearchTest, ATypedSearchMeetsTheStoredName) {
    const QString stored = prepareForSearchMatch(QString::fromUtf8("Société Générale – Espace Client"));
    EXPECT_TRUE(stored.contains(prepareForSearchMatch("generale espace")));
    EXPECT_TRUE(stored.contains(prepareForSearchMatch(QString::fromUtf8("SOCIÉTÉ"))));
    EXPECT_TRUE(prepareForSearchMatch(QString::fromUtf8("Мой Пароль – Банк")).contains(prepareForSearchMatch("пароль")));
    EXPECT_TRUE(prepareForSearchMatch(QString::fromUtf8("三菱UFJ銀行")).contains(prepareForSearchMatch("銀行")));
    // A search in one script never finds a name written in another.
    EXPECT_FALSE(prepareForSearchMatch("Bank").contains(prepareForSearchMatch(QString::fromUtf8("Банк"))));
}

// The shortcut for plain ASCII must give what the general path gives, for every ASCII
// character and for texts that mix ASCII with other characters (which take the general path).
TEST(SearchTest, AsciiShortcutMatchesTheGeneralPath) {
    QString everyAscii;
    for (char16_t c = 0; c < 0x80; ++c) everyAscii.append(QChar(c));
    const QString texts[] = {everyAscii,
                             QStringLiteral("https://Login.Example.COM:8443/a?b=c#D"),
                             QStringLiteral("ann@Example.COM"),
                             QStringLiteral(""),
                             QStringLiteral("  \t\n-_/.:"),
                             QString::fromUtf8("Caf\xC3\xA9 ABC"),
                             QString::fromUtf8("\xEF\xAC\x81le ZZ"),
                             QString::fromUtf8("ABC\xC2\x80"),
                             everyAscii + QString::fromUtf8("\xC3\x89")};
    for (const QString& text : texts) EXPECT_EQ(prepareForSearchMatch(text), prepareForSearchMatchUnicode(text)) << text.toStdString();
    // Appended straight to a buffer: plain ASCII only, anything else leaves the buffer as it was.
    for (const QString& text : texts) {
        std::string out = "kept|";
        const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
        EXPECT_EQ(appendAsciiForSearchMatch(text, out), ascii) << text.toStdString();
        EXPECT_EQ(QString::fromStdString(out), QStringLiteral("kept|") + (ascii ? prepareForSearchMatch(text) : QString()))
            << text.toStdString();
    }
    for (char16_t c = 0; c < 0x80; ++c)
        EXPECT_EQ(prepareForSearchMatch(QString(QChar(c))), prepareForSearchMatchUnicode(QString(QChar(c)))) << int(c);
}

}  // namespace
}  // namespace kelvaro
