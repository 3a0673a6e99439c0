/*
 * Converts one shared field between its record and JSON. The type goes through the field name
 * table, while the value is carried as raw JSON without a check of its shape, so whoever uses it
 * must test its kind.
 */
#include "business_logic/external_models/connector/shared_field_structure.h"

#include "foundation/json_io.h"
#include "foundation/record_support.h"

namespace kelvaro {

SharedFieldStructure SharedFieldStructure::fromMap(const boost::json::object& o) {
    SharedFieldStructure s;
    s.type = fieldFromString(json::readString(o, "type"));
    s.key = json::readString(o, "key");
    // Taken as it comes, null (and a missing key, read as null) included.
    if (const json::value* v = o.if_contains("value")) s.value = *v;
    return s;
}

boost::json::object SharedFieldStructure::toMap() const {
    json::object o;
    o["type"] = json::stringValue(toName(type));
    o["key"] = json::stringValue(key);
    // Written even when null, so a field read without "value" comes back with an explicit null.
    o["value"] = value;
    return o;
}

QString SharedFieldStructure::toString() const {
    return records::TextForm(QStringLiteral("SharedFieldStructure"))
        .raw("type", kelvaro::toString(type))
        .field("key", key)
        .secret("value")
        .done();
}

}  // namespace kelvaro
