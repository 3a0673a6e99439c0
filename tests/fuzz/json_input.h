#pragma once
// The fuzz input read as a JSON document the way the program reads files and answers.

#include "foundation/json_io.h"

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <optional>
#include <string_view>

namespace kelvaro::fuzz {

// None when the text is not JSON or not an object: the parser under test never sees it.
inline std::optional<boost::json::object> jsonObjectOf(std::string_view text) {
    try {
        boost::json::value value = json::parse(text);
        if (!value.is_object()) return std::nullopt;
        return std::move(value.as_object());
    } catch (const JsonFormatError&) {
        return std::nullopt;
    }
}

}  // namespace kelvaro::fuzz
