#pragma once
// Small text helpers.

#include <boost/json/object.hpp>

#include <QString>

namespace kelvaro {

// The text without any character other than the digits 0 to 9.
QString removeNonNumericCharacters(const QString& text);
// The value of an e-mail field sent to a partner: {"address": address}.
boost::json::object generateEmailValue(const QString& address);

}  // namespace kelvaro
