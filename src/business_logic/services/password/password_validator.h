#pragma once
// The check of a new master password on the master-password screen.

#include <QString>

#include <optional>

namespace kelvaro {

// The validator's messages in the user interface's language.
struct MasterPasswordValidatorTexts {
    QString fieldRequired;
    QString noUppercase;
    QString noLowercase;
    QString noNumber;
    QString noSpecialCharacter;
    QString tooShort;
    QString unauthorizedCharacters;  // followed by a space and the refused characters

    static const MasterPasswordValidatorTexts& english();
    static const MasterPasswordValidatorTexts& french();
};

// The error text to show under the field (several lines joined with "\n"), or none when
// the value is acceptable. Characters outside the allowed set are always refused; the
// classes and the length of 12 are required only with requireSpecialCharacters.
std::optional<QString> masterPasswordValidator(const std::optional<QString>& value,
                                               const MasterPasswordValidatorTexts& texts,
                                               bool requireSpecialCharacters);

}  // namespace kelvaro
