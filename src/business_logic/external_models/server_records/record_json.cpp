/*
 * Reads dates and integer lists out of JSON objects, passing the key along so that a failure can
 * name the field.
 */
#include "business_logic/external_models/server_records/record_json.h"

#include "foundation/json_io.h"

namespace kelvaro::records {

DateTime readDate(const boost::json::object& o, std::string_view key) {
    const json::value& v = json::readValue(o, key);
    if (!v.is_string()) throw JsonFormatError(std::string(key), "a string");
    // The view points into the JSON string, which o keeps alive during the parse.
    return DateTime::parse(std::string_view(v.get_string().data(), v.get_string().size()), key);
}

std::vector<std::int64_t> readStrictIntList(const boost::json::object& o, std::string_view key) {
    const json::array& a = json::readArray(o, key);
    std::vector<std::int64_t> out;
    out.reserve(a.size());
    // Each element is checked under the key of the whole list, not under its index.
    for (const auto& e : a) out.push_back(json::asStrictInt(e, key));
    return out;
}

}  // namespace kelvaro::records
