/*
 * Converts a credit card between its record and JSON, and supplies its hash and a text form. The
 * expiry date is the one member that changes type on the way: a DateTime in the record, an ISO
 * text in JSON. Card number, postal code and CVV stay texts, so leading zeros survive.
 */
#include "business_logic/external_models/elements/credit_card_dto.h"

#include "business_logic/external_models/elements/element_record_support.h"
#include "foundation/json_io.h"

namespace kelvaro {

using namespace element_records;

CreditCardDTO CreditCardDTO::fromJson(const boost::json::object& json) {
    CreditCardDTO r;
    r.id = json::readString(json, "id");
    r.cardTitle = json::readString(json, "cardTitle");
    r.cardNumber = json::readString(json, "cardNumber");
    r.nameOnCard = json::readString(json, "nameOnCard");
    // The key must hold a text before the date is parsed, so a missing date and a malformed one
    // both fail the whole card.
    r.expiryDate = DateTime::parse(json::readString(json, "expiryDate").toStdString(), "expiryDate");
    r.postalCode = json::readString(json, "postalCode");
    r.cvv = json::readOptString(json, "cvv");
    return r;
}

boost::json::object CreditCardDTO::toJson() const {
    boost::json::object o;
    o["id"] = json::stringValue(id);
    o["cardTitle"] = json::stringValue(cardTitle);
    o["cardNumber"] = json::stringValue(cardNumber);
    o["nameOnCard"] = json::stringValue(nameOnCard);
    // Written in the ISO form that fromJson parses.
    o["expiryDate"] = expiryDate.toIsoString();
    o["postalCode"] = json::stringValue(postalCode);
    o["cvv"] = optionalString(cvv);
    return o;
}

std::size_t CreditCardDTO::hash() const {
    // Number and CVV take part because equality compares them too.
    return hashFields("CreditCardDTO", id, cardTitle, cardNumber, nameOnCard, expiryDate, postalCode, cvv);
}

QString CreditCardDTO::toString() const {
    // secret() receives just the field's name, so the card number and CVV never reach the text
    // builder.
    return TextForm("CreditCardDTO")
        .field("id", id)
        .field("cardTitle", cardTitle)
        .secret("cardNumber")
        .field("nameOnCard", nameOnCard)
        .field("expiryDate", expiryDate)
        .field("postalCode", postalCode)
        .secret("cvv")
        .done();
}

}  // namespace kelvaro
