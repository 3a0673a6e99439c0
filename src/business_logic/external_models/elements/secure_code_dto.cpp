/*
 * Reads and writes a secure code as a JSON object of five keys and gives its hash and text form.
 * Only the note is optional.
 */
#include "business_logic/external_models/elements/secure_code_dto.h"

#include "business_logic/external_models/elements/element_record_support.h"
#include "foundation/json_io.h"

namespace kelvaro {

using namespace element_records;

SecureCodeDTO SecureCodeDTO::fromJson(const boost::json::object& json) {
    SecureCodeDTO r;
    r.id = json::readString(json, "id");
    r.parentID = json::readString(json, "parentID");
    r.name = json::readString(json, "name");
    r.code = json::readString(json, "code");
    r.note = json::readOptString(json, "note");
    return r;
}

boost::json::object SecureCodeDTO::toJson() const {
    boost::json::object o;
    o["id"] = json::stringValue(id);
    o["parentID"] = json::stringValue(parentID);
    o["name"] = json::stringValue(name);
    o["code"] = json::stringValue(code);
    // The key is there with or without a note; fromJson takes it back through readOptString.
    o["note"] = optionalString(note);
    return o;
}

std::size_t SecureCodeDTO::hash() const {
    return hashFields("SecureCodeDTO", id, parentID, name, code, note);
}

QString SecureCodeDTO::toString() const {
    // secret is given the field name and no value, so the text shows neither the code nor whether
    // there is a note.
    return TextForm("SecureCodeDTO")
        .field("id", id)
        .field("parentID", parentID)
        .field("name", name)
        .secret("code")
        .secret("note")
        .done();
}

}  // namespace kelvaro
