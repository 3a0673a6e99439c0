#pragma once
// How the pro server client reads answers: shared by its endpoint families.

#include "foundation/kelvaro_api_response.h"

#include <boost/json/object.hpp>

#include <QString>

#include <optional>
#include <string_view>

namespace kelvaro::pro_api {

// The body parsed as a JSON object; the parser's or the type test's error otherwise.
boost::json::object parseObject(const KelvaroApiResponse& response);

// The "error" value: none when absent or null; a value that is not a text gives its JSON,
// which matches no known error.
std::optional<QString> errorOf(const boost::json::object& answer);

// The text under key; none when absent, null or not a text.
std::optional<QString> textOf(const boost::json::object& answer, std::string_view key);

[[noreturn]] void throwUnexpected(const KelvaroApiResponse& response, std::optional<QString> context = std::nullopt);

}  // namespace kelvaro::pro_api
