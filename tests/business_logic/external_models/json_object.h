#pragma once
// The records' tests write their JSON input as text.

#include "foundation/json_io.h"

#include <string_view>

namespace kelvaro::testing {

// The JSON object the text holds.
inline json::object obj(std::string_view text) {
    return json::asObject(json::parse(text));
}

}  // namespace kelvaro::testing
