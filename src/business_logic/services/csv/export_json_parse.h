#pragma once
// The reader of the program's own JSON export: an array of objects with the keys "folder",
// "name", "username", "password", "urls", "note" and "totp".

#include "business_logic/services/csv/csv_parse_result.h"

#include <QString>

#include <vector>

namespace kelvaro {

// An empty text gives no row. An object becomes a secure code whose code is its password when it
// has a password and no "urls" element, username or one-time-password value; every other object
// an internet account (a name alone included) keeping only the non-empty addresses. Missing or
// null keys read as empty. JsonFormatError (naming the key, never a value) for text that is not a JSON array of
// objects or a non-text value where a text belongs.
std::vector<CSVParseResult> parseExportJson(const QString& text);

}  // namespace kelvaro
