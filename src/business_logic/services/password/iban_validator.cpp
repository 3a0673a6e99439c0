#include "business_logic/services/password/iban_validator.h"

#include "business_logic/services/helpers/regexp.h"
#include "foundation/char_classes.h"

#include <QHash>

namespace kelvaro {

namespace {

// The base-36 value of a character, or -1 for one that has none.
int base36(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
    if (c >= u'a' && c <= u'z') return c - u'a' + 10;
    return -1;
}

}  // namespace

IbanErrorText ibanErrorText(IbanError error) {
    switch (error) {
        case IbanError::tooShort:
            return {QStringLiteral("IBAN too short"), QStringLiteral("IBAN trop court")};
        case IbanError::unsupportedCountryCode:
            return {QStringLiteral("This country code is not supported"),
                    QStringLiteral("Ce code pays n'est pas reconnu")};
        case IbanError::invalidCountryCodeLength:
            return {QStringLiteral("Not the right length for this country code"),
                    QStringLiteral("Mauvaise longueur pour ce code pays")};
        case IbanError::invalidControlKey:
            return {QStringLiteral("Invalid IBAN (control key)"), QStringLiteral("IBAN incorrect (clé de contrôle)")};
        case IbanError::invalidCharacters:
            return {QStringLiteral("Invalid characters"), QStringLiteral("Caractères incorrects")};
    }
    return {};
}

std::optional<int> ibanLengthOfCountry(const QString& countryCode) {
    static const QHash<QString, int> lengths = [] {
        QHash<QString, int> table;
        const std::pair<int, const char*> groups[] = {
            {15, "NO"},
            {16, "BE"},
            {18, "DK FI FO GL NL"},
            {19, "MK SI"},
            {20, "AT BA EE KZ LT LU"},
            {21, "CH HR LI LV"},
            // Costa Rica has 22, as registered since 2017: its valid IBANs have 22 characters.
            {22, "BG BH DE GB GE IE ME RS CR"},
            {23, "AE GI IL"},
            {24, "AD CZ ES MD PK RO SA SE SK VG TN"},
            {25, "PT"},
            {26, "IS TR"},
            {27, "FR GR IT MC MR SM"},
            {28, "AL AZ CY DO GT HU LB PL"},
            {29, "BR PS"},
            {30, "KW MU"},
            {31, "MT"},
        };
        for (const auto& [length, countries] : groups)
            for (const QString& country : QString::fromLatin1(countries).split(u' ')) table.insert(country, length);
        return table;
    }();
    auto found = lengths.constFind(countryCode);
    if (found == lengths.constEnd()) return std::nullopt;
    return *found;
}

std::optional<IbanError> checkIban(const QString& iban) {
    QString text;
    text.reserve(iban.size());
    for (QChar c : iban)
        if (!isRegexWhitespace(c.unicode())) text.append(c);

    // Two capitals followed by a digit anywhere: a search, not a whole match. A lone
    // surrogate makes the expression fail, which is an invalid character too.
    if (!ibanCharacterSetRegExp().match(text).hasMatch()) return IbanError::invalidCharacters;
    const std::optional<int> length = ibanLengthOfCountry(text.left(2));
    if (!length) return IbanError::unsupportedCountryCode;
    if (text.size() != *length) return IbanError::invalidCountryCodeLength;

    // The first four characters moved to the end, each character as its base-36 value in
    // decimal; the remainder is carried digit by digit, so it never leaves 0…9699.
    const QString rearranged = text.mid(4) + text.left(4);
    int remainder = 0;
    for (QChar c : rearranged) {
        const int value = base36(c.unicode());
        if (value < 0) return IbanError::invalidCharacters;
        remainder = value >= 10 ? (remainder * 100 + value) % 97 : (remainder * 10 + value) % 97;
    }
    return remainder == 1 ? std::nullopt : std::optional(IbanError::invalidControlKey);
}

}  // namespace kelvaro
