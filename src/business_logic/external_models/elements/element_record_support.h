#pragma once
// Helpers shared by the element records: the shared record helpers (hashes, text form)
// and JSON list reading.

#include "foundation/record_support.h"

#include <boost/json/fwd.hpp>

#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kelvaro::element_records {

using namespace kelvaro::records;

// A required array of texts; every entry must be a JSON string.
QStringList readStringList(const boost::json::object& json, std::string_view key);
boost::json::array writeStringList(const QStringList& values);
// A text, or JSON null for none.
boost::json::value optionalString(const std::optional<QString>& value);

}  // namespace kelvaro::element_records
