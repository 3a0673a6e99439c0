#include "business_logic/services/helpers/regexp.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

bool finds(const QRegularExpression& re, const char* text) {
    return re.match(QString::fromUtf8(text)).hasMatch();
}

struct Case {
    const char* text;
    bool matches;
};

void expectTable(const char* name, const QRegularExpression& re, std::initializer_list<Case> cases) {
    ASSERT_TRUE(re.isValid()) << name << ": " << re.errorString().toStdString();
    for (const auto& c : cases) EXPECT_EQ(finds(re, c.text), c.matches) << name << ": \"" << c.text << '"';
}

TEST(RegExpTest, PatternsAreTheExactTexts) {
    EXPECT_EQ(expiryDatePattern().pattern().toStdString(), "[0-9/]");
    EXPECT_EQ(expiryDateRegExp().pattern().toStdString(), R"(^(0[1-9]|1[0-2])\/([0-9]{2})$)");
    EXPECT_EQ(cardNumberRegExp().pattern().toStdString(), R"(^\d{12,19}$)");
    EXPECT_EQ(cvvRegExp().pattern().toStdString(), R"(\d{3}\d?\d?)");
    EXPECT_EQ(emailRegExp().pattern().size(), 133);
    EXPECT_EQ(unallowedCharactersRegExp().pattern().size(), 145);
    EXPECT_EQ(strongPasswordRegExp().pattern().size(), 185);
    for (const auto* re :
         {&expiryDatePattern(), &expiryDateRegExp(), &cardNumberRegExp(), &cvvRegExp(), &bicRegExp(),
          &ibanCharacterSetRegExp(), &emailRegExp(), &unallowedCharactersRegExp(), &strongPasswordRegExp()})
        EXPECT_TRUE(re->isValid()) << re->pattern().toStdString();
}

TEST(RegExpTest, CardFields) {
    expectTable("expiryDatePattern", expiryDatePattern(), {{"7", true}, {"/", true}, {"a", false}, {"-", false}});
    expectTable("expiryDateRegExp", expiryDateRegExp(),
                {{"01/25", true},
                 {"12/99", true},
                 {"00/25", false},
                 {"13/25", false},
                 {"1/25", false},
                 {"01/2025", false},
                 {"01-25", false},
                 {" 01/25", false}});
    expectTable("cardNumberRegExp", cardNumberRegExp(),
                {{"411111111111", true},
                 {"4111111111111111111", true},
                 {"41111111111", false},
                 {"41111111111111111111", false},
                 {"4111 1111 1111 1111", false}});
    expectTable("cvvRegExp", cvvRegExp(),
                {{"123", true},
                 {"12345", true},
                 {"a12b3c", false},
                 {"ab123c", true},
                 {"12", false},
                 {"1a2b3c", false},
                 {"", false}});
}

TEST(RegExpTest, BankAndMail) {
    expectTable("bicRegExp", bicRegExp(),
                {{"AGRIFRPP", true},
                 {"AGRIFRPP888", true},
                 {"agri fr pp", false},
                 {"AGRI FRPP 888", true},
                 {"AGR1FRPP", false},
                 {"AGRIFR", false}});
    expectTable("ibanCharacterSetRegExp", ibanCharacterSetRegExp(),
                {{"FR7630006000011234567890189", true}, {"fr76", false}, {"FR", false}, {"1FR7", true}});
    expectTable("emailRegExp", emailRegExp(),
                {{"ann@example.com", true},
                 {"ann.o'neil+tag@mail.example.co.uk", true},
                 {"Say ann@example.com!", true},
                 {"ANN@EXAMPLE.COM", false},
                 {"ann@", false},
                 {"@example.com", false},
                 {"ann example.com", false},
                 {"ann@localhost", false}});
}

TEST(RegExpTest, MasterPasswordCharacters) {
    expectTable("unallowedCharactersRegExp", unallowedCharactersRegExp(),
                {{"Abc 123 @&(§!)-#°_\\$*€%£=+:/;.,?\"~•{¡}—≠÷…∞[]|µ^¨≤≥¿¥‰±", false},
                 {"àâªæáäãåāéèêëęėēÿûùüúūîïìíįīôœºöòóõøōçćčñń", false},
                 {"ÀÂÆÁÄÃÅĀÉÈÊËĘĖĒŸÛÙÜÚŪÎÏÌÍĮĪÔŒÖÒÓÕØŌÑŃÇĆČ", false},
                 {"tab\there", true},
                 {"emoji😀", true},
                 {"ß", true},
                 {"<", true},
                 {"'", true},
                 {"–", true},
                 {"ş", true}});
    expectTable("strongPasswordRegExp", strongPasswordRegExp(),
                {{"Abcdefgh1!x", false},  // eleven characters with every kind
                 {"Abcdefgh1!xy", true},
                 {"abcdefgh1!xy", false},
                 {"ABCDEFGH1!XY", false},
                 {"Abcdefghi!xy", false},
                 {"Abcdefgh12xy", false},
                 {"Abcdefgh1 xy", true},
                 {"Abcdefgh1éxy", true},
                 {"Abcdefgh1'xy", false}});
}

}  // namespace
}  // namespace kelvaro
