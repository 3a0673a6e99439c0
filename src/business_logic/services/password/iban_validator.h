#pragma once
// The check of an IBAN typed into the IBAN form: country, length and ISO 7064 MOD 97-10
// check digits.

#include <QString>

#include <optional>

namespace kelvaro {

// In this order: the form maps the position to its message.
enum class IbanError {
    tooShort,
    unsupportedCountryCode,
    invalidCountryCodeLength,
    invalidControlKey,
    invalidCharacters
};

struct IbanErrorText {
    QString english;
    QString french;
};
// The message the IBAN form shows for an error.
IbanErrorText ibanErrorText(IbanError error);

// The IBAN length of a country code, or none for a country without IBAN support.
std::optional<int> ibanLengthOfCountry(const QString& countryCode);

// None when the IBAN is valid. White space anywhere is ignored.
std::optional<IbanError> checkIban(const QString& iban);

}  // namespace kelvaro
