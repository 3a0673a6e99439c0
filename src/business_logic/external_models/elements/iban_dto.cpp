/*
 * Carries an IBAN record between JSON and its fields, all of them strings, and gives its hash and
 * text. The text comes from ibanTextForm, a free function that takes the type name, so another
 * type with these fields can share it.
 */
#include "business_logic/external_models/elements/iban_dto.h"

#include "business_logic/external_models/elements/element_record_support.h"
#include "foundation/json_io.h"

namespace kelvaro {

using namespace element_records;

IbanDTO IbanDTO::fromJson(const boost::json::object& json) {
    IbanDTO r;
    r.id = json::readString(json, "id");
    r.ibanTitle = json::readString(json, "ibanTitle");
    r.ibanNumber = json::readString(json, "ibanNumber");
    r.bic = json::readString(json, "bic");
    r.holderName = json::readString(json, "holderName");
    return r;
}

boost::json::object IbanDTO::toJson() const {
    boost::json::object o;
    o["id"] = json::stringValue(id);
    o["ibanTitle"] = json::stringValue(ibanTitle);
    o["ibanNumber"] = json::stringValue(ibanNumber);
    o["bic"] = json::stringValue(bic);
    o["holderName"] = json::stringValue(holderName);
    return o;
}

std::size_t IbanDTO::hash() const {
    return hashFields("IbanDTO", id, ibanTitle, ibanNumber, bic, holderName);
}

QString IbanDTO::toString() const {
    return ibanTextForm("IbanDTO", id, ibanTitle, bic, holderName);
}

// The number isn't a parameter, so a caller has no way to pass it into the text; secret gets the
// field's name alone.
QString ibanTextForm(const char* typeName, const QString& id, const QString& ibanTitle, const QString& bic,
                     const QString& holderName) {
    return TextForm(typeName)
        .field("id", id)
        .field("ibanTitle", ibanTitle)
        .secret("ibanNumber")
        .field("bic", bic)
        .field("holderName", holderName)
        .done();
}

}  // namespace kelvaro
