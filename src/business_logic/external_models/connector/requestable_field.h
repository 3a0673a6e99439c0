#pragma once
// The personal fields a partner may ask for; on the wire a field is its name.

#include <QString>

namespace kelvaro {

enum class RequestableField {
    firstname,
    lastname,
    dateOfBirth,
    title,
    email,
    postalAddress,
    phoneNumber,
    iban,
    newsletterConsent,
};

// Exact name match; any other text throws JsonFormatError "Value <text> not managed".
RequestableField fieldFromString(const QString& text);
QString toName(RequestableField field);
QString toString(RequestableField field);  // "RequestableField.email"

}  // namespace kelvaro
