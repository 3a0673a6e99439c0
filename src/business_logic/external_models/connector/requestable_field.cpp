/*
 * Converts the requestable fields to and from their names through a single table, searched in
 * order in both directions. The same name serves the wire and, behind a prefix, the debug text.
 */
#include "business_logic/external_models/connector/requestable_field.h"

#include "foundation/json_io.h"

#include <array>
#include <utility>

namespace kelvaro {

namespace {
// A new enumerator needs a row here and a larger array size; without the row its name is not read
// and toName gives an empty text.
constexpr std::array<std::pair<RequestableField, const char*>, 9> kFields{{
    {RequestableField::firstname, "firstname"},
    {RequestableField::lastname, "lastname"},
    {RequestableField::dateOfBirth, "dateOfBirth"},
    {RequestableField::title, "title"},
    {RequestableField::email, "email"},
    {RequestableField::postalAddress, "postalAddress"},
    {RequestableField::phoneNumber, "phoneNumber"},
    {RequestableField::iban, "iban"},
    {RequestableField::newsletterConsent, "newsletterConsent"},
}};
}  // namespace

RequestableField fieldFromString(const QString& text) {
    // The comparison is case-sensitive: "email" matches, "Email" throws.
    for (const auto& [field, name] : kFields)
        if (text == QLatin1String(name)) return field;
    throw JsonFormatError("Value " + text.toStdString() + " not managed");
}

QString toName(RequestableField field) {
    for (const auto& [f, name] : kFields)
        if (f == field) return QLatin1String(name);
    return {};
}

QString toString(RequestableField field) {
    return QStringLiteral("RequestableField.") + toName(field);
}

}  // namespace kelvaro
