/*
 * Moves text lists and optional texts between Qt types and JSON for the element records. List
 * order and duplicates are kept in both directions, and an empty list stays an empty array.
 */
#include "business_logic/external_models/elements/element_record_support.h"

#include "foundation/json_io.h"

namespace kelvaro::element_records {

QStringList readStringList(const boost::json::object& json, std::string_view key) {
    const auto& array = json::readArray(json, key);
    QStringList values;
    values.reserve(array.size());
    // The list's key is passed for every entry, as entries have none of their own.
    for (const auto& entry : array) values.append(json::asString(entry, key));
    return values;
}

boost::json::array writeStringList(const QStringList& values) {
    boost::json::array array;
    array.reserve(values.size());
    for (const auto& v : values) array.emplace_back(json::fromQString(v));
    return array;
}

boost::json::value optionalString(const std::optional<QString>& value) {
    if (!value) return nullptr;
    return json::stringValue(*value);
}

}  // namespace kelvaro::element_records
