#pragma once
// The reader of KeePass 2 XML exports: every entry becomes an internet account, its groups the
// folder path.

#include "business_logic/services/csv/csv_parse_result.h"

#include <QString>

#include <vector>

namespace kelvaro {

// NotKeepassFileException when the document's top element is not "KeePassFile";
// ImportFileRefusedException (damaged) for malformed XML, a document type declaration (which
// could define entities) and an entry string without key or value; TotpFormatError for an
// unreadable one-time-password length or period. Entries are read in document order, under "Root" and its groups only (never
// inside an entry, so the history of an entry is not imported).
std::vector<CSVParseResult> parseKeepassXML(const QString& text);

}  // namespace kelvaro
