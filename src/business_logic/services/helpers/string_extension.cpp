/*
 * Reduces text to its digits and wraps an address in a JSON object.
 */
#include "business_logic/services/helpers/string_extension.h"

#include "foundation/json_io.h"

namespace kelvaro {

QString removeNonNumericCharacters(const QString& text) {
    QString digits;
    digits.reserve(text.size());
    // The range test drops digits of other scripts, which QChar::isDigit would accept: "12-٣4"
    // gives "124".
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    return digits;
}

boost::json::object generateEmailValue(const QString& address) {
    boost::json::object value;
    value["address"] = json::stringValue(address);
    return value;
}

}  // namespace kelvaro
