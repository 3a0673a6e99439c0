// Generated passwords, codes and passphrases.

#include "business_logic/services/password/kelvaro_password_generator.h"
#include "business_logic/services/password/passphrase.h"
#include "business_logic/services/password/password_validator.h"

#include <gtest/gtest.h>

#include <QSet>

#include <stdexcept>
#include <vector>

namespace kelvaro {
namespace {

using Generator = KelvaroPasswordGenerator;

// The alphabet has 90 characters: 26 small letters, 25 capitals (no Y), 10 digits and 29 others.
// Its order matters as well, because the scripted draws turn a character into its position here
// and expect the generator to turn that position back into the same character.
const QString full =
    QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXZ1234567890~!@#$%^&*,=?._+-(){}[]|:;<>/\\");

// Plays the given alphabet indexes in order, then repeats the last one.
Generator::UniformDraw scripted(std::vector<std::uint32_t> indexes) {
    // The position counter lives inside the closure, so the lambda must be mutable, and every call
    // of scripted starts from the first index. The list must not be empty: size() - 1 would wrap
    // around and the lookup would run past the end.
    return [indexes, next = size_t(0)](std::uint32_t bound) mutable {
        const std::uint32_t index = indexes[std::min(next++, indexes.size() - 1)];
        // An index at or above the bound means the script was written for a longer alphabet than
        // the generator is drawing from.
        EXPECT_LT(index, bound);
        return index;
    };
}

std::uint32_t indexIn(const QString& alphabet, QChar c) {
    // A character missing from the alphabet gives -1, which becomes 4294967295 and then fails the
    // bound check in scripted.
    return std::uint32_t(alphabet.indexOf(c));
}

TEST(PasswordGenerator, GeneratedTextsNeverHoldACapitalY) {
    QSet<QChar> seen;
    // 10000 passwords of 16 make 160000 characters, about 1778 for each of the 90, so a character
    // that never shows up points to the alphabet and not to chance.
    for (int k = 0; k < 10000; ++k) {
        const QString password = Generator::generateRandomPassword(16);
        ASSERT_EQ(password.size(), 16);
        ASSERT_FALSE(password.contains(u'Y'));
        for (QChar c : password) seen.insert(c);
    }
    EXPECT_EQ(seen.size(), full.size());  // every character of the alphabet is drawn, and only those
    for (QChar c : seen) EXPECT_TRUE(full.contains(c));
    for (int k = 0; k < 10000; ++k) {
        ASSERT_FALSE(Generator::generateRandomPasswordWithoutSpecialCharacters(16).contains(u'Y'));
        ASSERT_FALSE(Generator::generateSecureRandomString(16).contains(u'Y'));
    }
}

TEST(PasswordGenerator, PasswordsHoldEveryClass) {
    const auto count = [](const QString& text, auto predicate) {
        return std::count_if(text.begin(), text.end(), predicate);
    };
    // These are the characters that satisfy the special class. "<" and ">" can be drawn but are
    // not among them, leaving 27 of the 29.
    const QString special = QStringLiteral("~^!@#$%&*;,=?:._+-(){}[]|/\\");
    for (int k = 0; k < 200; ++k) {
        // With as many characters as classes, each class must appear exactly once; a longer
        // password would only allow "at least one". The variant without special characters has
        // three classes, hence length 3 below.
        const QString password = Generator::generateRandomPassword(4);
        EXPECT_EQ(count(password, [](QChar c) { return c.isLower(); }), 1);
        EXPECT_EQ(count(password, [](QChar c) { return c.isUpper(); }), 1);
        EXPECT_EQ(count(password, [](QChar c) { return c.isDigit(); }), 1);
        EXPECT_EQ(count(password, [&](QChar c) { return special.contains(c); }), 1) << password.toStdString();
        const QString alphanumeric = Generator::generateRandomPasswordWithoutSpecialCharacters(3);
        EXPECT_EQ(count(alphanumeric, [](QChar c) { return c.isLower(); }), 1);
        EXPECT_EQ(count(alphanumeric, [](QChar c) { return c.isUpper(); }), 1);
        EXPECT_EQ(count(alphanumeric, [](QChar c) { return c.isDigit(); }), 1);
    }
}

TEST(PasswordGenerator, ALackingDrawIsRedrawnWhole) {
    // "aB1<": "<" is not a special character, so the whole text is drawn again.
    const std::vector<std::uint32_t> lacking{indexIn(full, u'a'), indexIn(full, u'B'), indexIn(full, u'1'),
                                             indexIn(full, u'<')};
    std::vector<std::uint32_t> script = lacking;
    // "cD2>" fails for the same reason as "aB1<", so two attempts are thrown away and the third
    // group of four is returned. Replacing only the missing class would have kept "aB1" at the
    // front.
    for (QChar c : QStringLiteral("cD2>xE3!")) script.push_back(indexIn(full, c));
    EXPECT_EQ(Generator::generateRandomPassword(4, scripted(script)), QStringLiteral("xE3!"));
}

TEST(PasswordGenerator, CodesAndRandomStrings) {
    const QString digits = QStringLiteral("1234567890");
    // The digits are ordered 1 to 9 and then 0, so index 9 gives "0" and indexes 0 to 4 give "1"
    // to "5".
    EXPECT_EQ(Generator::generateRandomDigicode(scripted({9, 0, 1, 2, 3, 4})), QStringLiteral("012345"));
    for (int k = 0; k < 100; ++k) {
        const QString code = Generator::generateRandomDigicode();
        ASSERT_EQ(code.size(), 6);
        for (QChar c : code) ASSERT_TRUE(c.isDigit());
    }
    // Length zero is a valid request with an empty result; only a negative length is refused.
    EXPECT_EQ(Generator::generateSecureRandomString(0), QString());
    // The script yields index 0 for ever, so a generator that insisted on several classes would
    // redraw without end here.
    const QString identifier = Generator::generateSecureRandomString(22, scripted({0}));
    EXPECT_EQ(identifier, QString(22, u'a'));  // no class is required
    EXPECT_EQ(Generator::generateSecureRandomString(22).size(), 22);
}

TEST(PasswordGenerator, LengthsThatCannotHoldTheClassesAreRefused) {
    // Three characters cannot hold four classes, nor two hold three. Without the refusal, the
    // redraw loop could never succeed.
    EXPECT_THROW(Generator::generateRandomPassword(3), std::invalid_argument);
    EXPECT_THROW(Generator::generateRandomPasswordWithoutSpecialCharacters(2), std::invalid_argument);
    EXPECT_THROW(Generator::generateSecureRandomString(-1), std::invalid_argument);
}

TEST(Passphrase, LocalesChooseTheirWordList) {
    const auto list = [](const char* locale) { return Passphrase::wordList(QString::fromLatin1(locale)); };
    EXPECT_TRUE(list("fr_FR").contains(QStringLiteral("académie")));
    EXPECT_EQ(list("fr_CA"), list("fr_FR"));
    EXPECT_EQ(list("fr"), list("fr_FR"));
    EXPECT_EQ(list("en_US").first(), QStringLiteral("abandon"));
    // A language without its own list falls back to English. "kok_IN" starts with "ko" but must
    // not get the Korean list, so the language has to be matched whole and not by its first two
    // letters.
    for (const char* english : {"de_DE", "sl_SI", "xx_YY", "", "kok_IN"})
        EXPECT_EQ(list(english), list("en_US")) << english;
    EXPECT_EQ(list("zh_SG"), list("zh"));
    EXPECT_EQ(list("zh_CN"), list("zh"));
    // Hong Kong shares the Taiwan list, while Singapore and mainland China share the plain "zh"
    // one.
    EXPECT_EQ(list("zh_HK"), list("zh_TW"));
    EXPECT_NE(list("zh_TW"), list("zh"));
    EXPECT_EQ(list("es_MX"), list("es"));
    EXPECT_EQ(list("ja_JP"), list("ja"));
    for (const char* key : {"en", "fr", "cs", "it", "ja", "ko", "pt", "es", "zh", "zh_TW"}) {
        const QStringList words = list(key);
        // 2048 is 2^11, so a uniformly drawn word is worth 11 bits. A duplicate would make one
        // word likelier and lower that, which is why the set size is checked too.
        EXPECT_EQ(words.size(), 2048) << key;
        EXPECT_EQ(QSet<QString>(words.begin(), words.end()).size(), 2048) << key;
    }
}

TEST(Passphrase, WordsKeepTheirStoredForms) {
    // French words are composed: the master-password validator accepts every one of them.
    for (const QString& word : Passphrase::wordList(QStringLiteral("fr"))) {
        ASSERT_EQ(word, word.normalized(QString::NormalizationForm_C));
        // The last argument drops the requirements on length and classes, so a word can fail here
        // only for a character outside the allowed set.
        ASSERT_EQ(masterPasswordValidator(word, MasterPasswordValidatorTexts::english(), false), std::nullopt)
            << word.toStdString();
    }
    // Korean syllables are composed too; Japanese keeps its voiced sound marks apart.
    const QStringList korean = Passphrase::wordList(QStringLiteral("ko"));
    EXPECT_EQ(korean.first(), QStringLiteral("가격"));
    const QStringList japanese = Passphrase::wordList(QStringLiteral("ja"));
    int marks = 0;
    for (const QString& word : japanese) {
        EXPECT_EQ(word, word.normalized(QString::NormalizationForm_D));
        // U+3099 and U+309A are the combining voiced and semi-voiced sound marks. A word counts
        // once even if it holds both.
        marks += word.contains(QChar(0x3099)) || word.contains(QChar(0x309A)) ? 1 : 0;
    }
    // Without this, the decomposition check above would also pass on a list that has no marks at
    // all.
    EXPECT_GT(marks, 0);
}

TEST(Passphrase, SliderLengthsGiveWordCounts) {
    // Lengths 1 and 30 are the outermost ones that get their own word count. The values tried
    // beyond them, 0, 31 and -4, all give 12 words, as length 19 does.
    struct Case {
        int length;
        int words;
    } cases[] = {{1, 1},   {2, 1},   {5, 3},   {8, 5},  {10, 6},  {16, 10},
                 {19, 12}, {28, 17}, {30, 18}, {0, 12}, {31, 12}, {-4, 12}};
    for (const Case& c : cases) {
        const QString passphrase = Passphrase::generate(QStringLiteral("en_US"), c.length);
        // Words are joined by hyphens, so n words hold n - 1 of them: length 5 gives 3 words and 2
        // hyphens.
        EXPECT_EQ(passphrase.count(u'-'), c.words - 1) << c.length;
        for (const QString& word : passphrase.split(u'-'))
            EXPECT_TRUE(Passphrase::wordList(QStringLiteral("en")).contains(word));
    }
    // Length 3 gives two words. Indexes 0 and 2047 pick the first and last word of the list, so
    // both ends are reachable.
    EXPECT_EQ(Passphrase::generate(QStringLiteral("fr_FR"), 3, scripted({0, 2047})),
              QStringLiteral("abaisser-zoologie"));
}

}  // namespace
}  // namespace kelvaro
