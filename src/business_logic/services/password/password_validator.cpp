/*
 * Checks a master password and builds the text to show, or nothing when it passes. A missing or
 * empty value gets the required-field message alone. Otherwise missing character classes and a
 * short length are listed only when special characters are required and the strong-password
 * expression fails, while refused characters are looked for in either case. The messages collect
 * in a fixed order and are joined one per line.
 */
#include "business_logic/services/password/password_validator.h"

#include "business_logic/services/helpers/regexp.h"

#include <QStringList>

#include <algorithm>

namespace kelvaro {

namespace {

bool containsAny(const QString& text, bool (*predicate)(char16_t)) {
    return std::any_of(text.begin(), text.end(), [&](QChar c) { return predicate(c.unicode()); });
}

bool isLower(char16_t c) {
    return c >= u'a' && c <= u'z';
}
bool isUpper(char16_t c) {
    return c >= u'A' && c <= u'Z';
}
bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
// Only ASCII letters and digits are left out, so a space, an accented letter or half of a
// surrogate pair counts as a special character here.
bool isNotAlphanumeric(char16_t c) {
    return !isLower(c) && !isUpper(c) && !isDigit(c);
}

bool hasLoneSurrogate(const QString& text) {
    for (qsizetype k = 0; k < text.size(); ++k) {
        // A high unit followed by a low one is a whole character, and both are stepped over; a
        // surrogate met otherwise is alone. In the sequence high, high, low the first unit is
        // already the lone one.
        if (text[k].isHighSurrogate() && k + 1 < text.size() && text[k + 1].isLowSurrogate())
            ++k;
        else if (text[k].isSurrogate())
            return true;
    }
    return false;
}

// Each distinct refused character in the order of its first appearance. A character
// outside the 16-bit range is one character (its two code units are never shown apart);
// a lone surrogate, which the expression cannot read, is refused.
QStringList refusedCharacters(const QString& value) {
    QStringList refused;
    for (qsizetype k = 0; k < value.size(); ++k) {
        const qsizetype length =
            value[k].isHighSurrogate() && k + 1 < value.size() && value[k + 1].isLowSurrogate() ? 2 : 1;
        const QString character = value.mid(k, length);
        // Steps over the second unit of a pair, which would otherwise be read next as a lone
        // surrogate and refused.
        k += length - 1;
        const bool isRefused =
            character[0].isSurrogate() && length == 1 ? true : unallowedCharactersRegExp().match(character).hasMatch();
        if (isRefused && !refused.contains(character)) refused.append(character);
    }
    return refused;
}

}  // namespace

const MasterPasswordValidatorTexts& MasterPasswordValidatorTexts::english() {
    // Filled by position, in the same order as the French table. The 12 in the length message
    // repeats the limit tested in masterPasswordValidator, so the number has to change in both
    // tables and in that test together.
    static const MasterPasswordValidatorTexts texts{
        QStringLiteral("This field is required"),
        QStringLiteral("You must add at least one uppercase"),
        QStringLiteral("You must add at least one lowercase"),
        QStringLiteral("You must add at least one number"),
        QStringLiteral("You must add at least one special character"),
        QStringLiteral("Your password must contain at least 12 characters"),
        QStringLiteral("Unauthorized character(s) in password:"),
    };
    return texts;
}

const MasterPasswordValidatorTexts& MasterPasswordValidatorTexts::french() {
    static const MasterPasswordValidatorTexts texts{
        QStringLiteral("Ce champ est requis"),
        QStringLiteral("Vous devez ajouter au moins une majuscule"),
        QStringLiteral("Vous devez ajouter au moins une minuscule"),
        QStringLiteral("Vous devez ajouter au moins un chiffre"),
        QStringLiteral("Vous devez ajouter au moins un caractère spécial"),
        QStringLiteral("Votre mot de passe doit contenir au moins 12 caractères"),
        QStringLiteral("Votre mot de passe contient un ou plusieurs caractère(s) non autorisé(s) :"),
    };
    return texts;
}

std::optional<QString> masterPasswordValidator(const std::optional<QString>& value,
                                               const MasterPasswordValidatorTexts& texts,
                                               bool requireSpecialCharacters) {
    if (!value || value->isEmpty()) return texts.fieldRequired;
    const QString& password = *value;
    QStringList messages;
    // A lone surrogate makes the text invalid UTF-16, which the expression cannot match, so such a
    // password is settled as not strong before the match is tried.
    const bool strong = !hasLoneSurrogate(password) && strongPasswordRegExp().match(password).hasMatch();
    // Each rule is tested by itself so that the user sees at once all that is missing: "abc1",
    // when not strong, is told of the uppercase, the special character and the length.
    if (requireSpecialCharacters && !strong) {
        if (!containsAny(password, isUpper)) messages.append(texts.noUppercase);
        if (!containsAny(password, isLower)) messages.append(texts.noLowercase);
        if (!containsAny(password, isDigit)) messages.append(texts.noNumber);
        if (!containsAny(password, isNotAlphanumeric)) messages.append(texts.noSpecialCharacter);
        // The size is in UTF-16 units, so six characters outside the 16-bit range already reach
        // 12.
        if (password.size() < 12) messages.append(texts.tooShort);
    }
    const QStringList refused = refusedCharacters(password);
    if (!refused.isEmpty()) messages.append(texts.unauthorizedCharacters + u' ' + refused.join(u' '));
    if (messages.isEmpty()) return std::nullopt;
    return messages.join(u'\n');
}

}  // namespace kelvaro
