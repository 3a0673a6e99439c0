#pragma once
// How the pro server client reads answers and writes the values of its bodies: shared by its
// endpoint families.

#include "foundation/json_io.h"
#include "foundation/kelvaro_api_response.h"

#include <boost/json/object.hpp>

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvaro::pro_api {

// The body parsed as a JSON object; the parser's or the type test's error otherwise.
boost::json::object parseObject(const KelvaroApiResponse& response);

// The "error" value: none when absent or null; a value that is not a text gives its JSON,
// which matches no known error.
std::optional<QString> errorOf(const boost::json::object& answer);

// The text under key; none when absent, null or not a text.
std::optional<QString> textOf(const boost::json::object& answer, std::string_view key);

// Any status below 400.
bool isSuccess(const KelvaroApiResponse& response);

// The objects of the array under key, each read by read (a fromMap / fromJson).
template <class Read>
auto readObjectList(const boost::json::object& answer, std::string_view key, Read read) {
    std::vector<decltype(read(std::declval<const boost::json::object&>()))> items;
    for (const auto& item : json::readArray(answer, key)) items.push_back(read(json::asObject(item, key)));
    return items;
}

// A text, or JSON null when none.
boost::json::value optionalText(const std::optional<QString>& text);
// Numeric ids as a JSON array.
boost::json::array idList(const std::vector<std::int64_t>& ids);

[[noreturn]] void throwUnexpected(const KelvaroApiResponse& response, std::optional<QString> context = std::nullopt);

}  // namespace kelvaro::pro_api
