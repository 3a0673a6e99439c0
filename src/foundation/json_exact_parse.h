#pragma once
// The parser behind json::parse, for readers that must not throw on malformed text.

#include "foundation/json_io.h"

#include <boost/system/error_code.hpp>

namespace kelvaro::json {

// Real numbers are read with correct rounding, so that the shortest digits written for a
// value read back to it. None on malformed text or nesting beyond maxDepth (the parser's
// error in `failure` when given).
std::optional<value> tryParse(std::string_view text, boost::json::storage_ptr storage = {},
                              std::size_t maxDepth = kMaxDocumentDepth, boost::system::error_code* failure = nullptr);

}  // namespace kelvaro::json
