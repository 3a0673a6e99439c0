// The master-password and IBAN validators.

#include "business_logic/services/password/iban_validator.h"
#include "business_logic/services/password/password_validator.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace kelvaro {
namespace {

// Expected messages are built from these fields and not from literals, so rewording a text does
// not break the tests, while a change of order does.
const MasterPasswordValidatorTexts& en = MasterPasswordValidatorTexts::english();

std::optional<QString> validate(const QString& value, bool requireSpecialCharacters = true) {
    return masterPasswordValidator(value, en, requireSpecialCharacters);
}

TEST(MasterPasswordValidator, ListsWhatIsMissingInOrder) {
    // A missing value and an empty one are treated alike: the required-field message stands alone,
    // without the list of unmet rules.
    EXPECT_EQ(masterPasswordValidator(std::nullopt, en, true), en.fieldRequired);
    EXPECT_EQ(validate(QString()), en.fieldRequired);
    EXPECT_EQ(validate(QString(), false), en.fieldRequired);
    // Messages are joined by line breaks in a fixed order: small letter, capital, number, special
    // character, length, refused characters. "abc" meets the first rule, so its list starts at the
    // capital.
    EXPECT_EQ(validate(QStringLiteral("abc")),
              QStringList({en.noUppercase, en.noNumber, en.noSpecialCharacter, en.tooShort}).join(u'\n'));
    // Without the requirement, the length and class rules are all dropped, so three small letters
    // pass.
    EXPECT_EQ(validate(QStringLiteral("abc"), false), std::nullopt);
    // Exactly 12 characters, so the length rule is met and only the three class rules are
    // reported.
    EXPECT_EQ(validate(QStringLiteral("ABCDEFGHIJKL")),
              QStringList({en.noLowercase, en.noNumber, en.noSpecialCharacter}).join(u'\n'));
    // "é" counts as a special character.
    EXPECT_EQ(validate(QStringLiteral("Abcdefghijé1")), std::nullopt);
    // Spaces are the only candidates for a special character here, so a space is both allowed and
    // counted as one.
    EXPECT_EQ(validate(QStringLiteral("Correct horse 1")), std::nullopt);
    // The length message is the last of the list because "abc" holds no refused character; one
    // would add a line after it.
    EXPECT_EQ(masterPasswordValidator(QStringLiteral("abc"), MasterPasswordValidatorTexts::french(), true)
                  ->split(u'\n')
                  .last(),
              QStringLiteral("Votre mot de passe doit contenir au moins 12 caractères"));
}

TEST(MasterPasswordValidator, RefusesCharactersOutsideTheAllowedSet) {
    // An apostrophe alone breaks no other rule.
    EXPECT_EQ(validate(QStringLiteral("Abcdefghij1!'")), en.unauthorizedCharacters + QStringLiteral(" '"));
    // Each refused character once, in order of first appearance; refused whatever the requirement.
    EXPECT_EQ(validate(QStringLiteral("a<b<c'"), false), en.unauthorizedCharacters + QStringLiteral(" < '"));
    // No missing special character is reported: "<" and "'" satisfy that rule even though they are
    // refused, so the user is told to replace them and not to add another.
    EXPECT_EQ(validate(QStringLiteral("a<b<c'")), QStringList({en.noUppercase, en.noNumber, en.tooShort,
                                                               en.unauthorizedCharacters + QStringLiteral(" < '")})
                                                      .join(u'\n'));
    // Apart from the refused characters, each value meets every rule, so the message is a single
    // line. Refused characters are separated by spaces and counted by code point: the emoji, two
    // UTF-16 units, appears once, and an unpaired surrogate is still reported by itself.
    struct Case {
        QString value;
        QString refused;
    } cases[] = {
        {QStringLiteral("Abcdefghij1!\t"), QStringLiteral("\t")},
        {QStringLiteral("Abcdefghij1!\n"), QStringLiteral("\n")},
        {QStringLiteral("Straße Abcd1!"), QStringLiteral("ß")},
        {QStringLiteral("Abcdefghij1!`>"), QStringLiteral("` >")},
        {QStringLiteral("Abcdefghij1!😀"), QStringLiteral("😀")},  // one character, not two halves
        {QStringLiteral("Abcdefghij1!") + QChar(0xD800), QString(QChar(0xD800))},
        {QStringLiteral("Пароль Abcd1!"), QStringLiteral("П а р о л ь")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(validate(c.value), en.unauthorizedCharacters + u' ' + c.refused) << c.value.toStdString();
    // The accented capitals of the set are allowed, "Ÿ" with them.
    EXPECT_EQ(validate(QStringLiteral("ÀÉŸŒÇ Abcd 1!")), std::nullopt);
}

// Known valid IBANs of 28 countries, as the IBAN registry gives them.
const char* const validIbans[] = {
    "AT61 1904 3002 3457 3201",
    "BE68 5390 0754 7034",
    "BG80 BNBG 9661 1020 3456 78",
    "CH93 0076 2011 6238 5295 7",
    "CY17 0020 0128 0000 0012 0052 7600",
    "CZ65 0800 0000 1920 0014 5399",
    "DE89 3704 0044 0532 0130 00",
    "DK50 0040 0440 1162 43",
    "EE38 2200 2210 2014 5685",
    "ES91 2100 0418 4502 0005 1332",
    "FI21 1234 5600 0007 85",
    "FR14 2004 1010 0505 0001 3M02 606",
    "GB29 NWBK 6016 1331 9268 19",
    "GR16 0110 1250 0000 0001 2300 695",
    "HR12 1001 0051 8630 0016 0",
    "HU42 1177 3016 1111 1018 0000 0000",
    "IE29 AIBK 9311 5212 3456 78",
    "IT60 X054 2811 1010 0000 0123 456",
    "LU28 0019 4006 4475 0000",
    "NL91 ABNA 0417 1643 00",
    "NO93 8601 1117 947",
    "PL61 1090 1014 0000 0712 1981 2874",
    "PT50 0002 0123 1234 5678 9015 4",
    "SE45 5000 0000 0583 9825 7466",
    "SI56 2633 0001 2039 086",
    "SK31 1200 0000 1987 4263 7541",
    "CR05 0152 0200 1026 2840 66",
    "BR18 0036 0305 0000 1000 9795 493C 1",
};

// An IBAN is valid when its rearranged number leaves remainder 1 on division by 97. Changing one
// digit shifts that number by d * 10^k with d from 1 to 9. 97 is prime and divides neither factor,
// so the remainder must change and every such error is caught, including one in the check digits.
TEST(CheckIban, AcceptsValidIbansAndCatchesEveryOneDigitChange) {
    for (const char* iban : validIbans) {
        const QString text = QString::fromLatin1(iban);
        ASSERT_EQ(checkIban(text), std::nullopt) << iban;
        // Grouping spaces are optional: the same number passes with and without them.
        EXPECT_EQ(checkIban(QString(text).remove(u' ')), std::nullopt) << iban;
        for (qsizetype k = 0; k < text.size(); ++k) {
            // Only digits are altered. A changed letter in the country code could fail the country
            // or length check first, with a different error.
            if (!text[k].isDigit()) continue;
            for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
                // Writing the digit already there would leave the IBAN valid, so it is skipped.
                if (digit == text[k].unicode()) continue;
                QString mutated = text;
                mutated[k] = QChar(digit);
                ASSERT_EQ(checkIban(mutated), IbanError::invalidControlKey) << mutated.toStdString();
            }
        }
    }
}

TEST(CheckIban, ErrorsInOrderOfTheChecks) {
    // The country and its length are checked before the control key: a French IBAN needs 27
    // characters, so one with 25 is a length error whatever its key. Tabs, line breaks and
    // no-break spaces are dropped like plain spaces. Small letters are fine after the country code
    // but not in it: "gb82" is a character error. "abFR76" gets past that step and fails as an
    // unsupported country.
    struct Case {
        QString iban;
        std::optional<IbanError> result;
    } cases[] = {
        {QStringLiteral("FR76 3000 6000 0112 3456 7890 189"), std::nullopt},
        {QStringLiteral("FR76 3000 6000 0112 3456 7890 188"), IbanError::invalidControlKey},
        {QStringLiteral("GB82 WEST 1234 5698 7654 32"), std::nullopt},
        {QStringLiteral("gb82 west 1234 5698 7654 32"), IbanError::invalidCharacters},
        {QStringLiteral("GB82 west 1234 5698 7654 32"), std::nullopt},
        {QStringLiteral("\tGB82\u00A0WEST 1234\n5698 7654 32 "), std::nullopt},
        {QStringLiteral("FR76 3000 6000 0112 3456 7890 1"), IbanError::invalidCountryCodeLength},
        {QStringLiteral("US12 3456 7890 1234"), IbanError::unsupportedCountryCode},
        {QStringLiteral("1234 5678 9012 3456"), IbanError::invalidCharacters},
        {QStringLiteral("abFR76 3000 6000 0112 3456 7890 189"), IbanError::unsupportedCountryCode},
        {QStringLiteral("CR05 0152 0200 1026 2840 6"), IbanError::invalidCountryCodeLength},
        // Characters without a base-36 value, in an IBAN of the right length.
        {QStringLiteral("FR76 3000 6000 0112 3456 7890 1-9"), IbanError::invalidCharacters},
        {QStringLiteral("FR76 3000 6000 0112 3456 7890 1é9"), IbanError::invalidCharacters},
        {QStringLiteral("FR76 3000 6000 0112 3456 7890 1") + QChar(0xD800) + u'9', IbanError::invalidCharacters},
    };
    for (const Case& c : cases) EXPECT_EQ(checkIban(c.iban), c.result) << c.iban.toStdString();
    // The error is an enum value; its readable text is looked up separately for each language.
    EXPECT_EQ(ibanErrorText(IbanError::invalidControlKey).french, QStringLiteral("IBAN incorrect (clé de contrôle)"));
    EXPECT_EQ(ibanLengthOfCountry(QStringLiteral("CR")), 22);
    // The lookup does no case folding: small letters simply find no length.
    EXPECT_EQ(ibanLengthOfCountry(QStringLiteral("fr")), std::nullopt);  // keys are capitals
}

}  // namespace
}  // namespace kelvaro
