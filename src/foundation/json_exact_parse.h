#pragma once
// The parser behind json::parse, for readers that must not throw on malformed text.

#include "foundation/json_io.h"

#include <boost/system/error_code.hpp>

#include <string>

namespace kelvaro::json {

// Real numbers are read with correct rounding, so that the shortest digits written for a
// value read back to it. None on malformed text or nesting beyond maxDepth (the parser's
// error in `failure` when given).
std::optional<value> tryParse(std::string_view text, boost::json::storage_ptr storage = {},
                              std::size_t maxDepth = kMaxDocumentDepth, boost::system::error_code* failure = nullptr);

namespace detail {
// The double of a number's whole text (digits: every part the parser gave), correctly rounded,
// in place of the parser's d; false with ec set when it is beyond the range of a double.
bool readExactDouble(const std::string& digits, double& d, boost::system::error_code& ec);
}  // namespace detail

}  // namespace kelvaro::json
