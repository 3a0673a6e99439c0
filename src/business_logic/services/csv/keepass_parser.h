#pragma once
// The reader of KeePass 2 XML exports: every entry becomes an internet account, its groups the
// folder path.

#include "business_logic/services/csv/csv_parse_result.h"
#include "business_logic/services/csv/import_limits.h"

#include <QString>

#include <vector>

namespace kelvaro {

// NotKeepassFileException when the document's top element is not "KeePassFile";
// ImportFileRefusedException (damaged) for malformed XML, a document type declaration (which
// could define entities) and an entry string without key or value; TotpFormatError for an
// unreadable one-time-password length or period. Entries are read in document order, under
// "Root" and its groups only (never inside an entry, so the history of an entry is not imported).
//
// A group's name is a level of its entries' folder path; a group without a name, or with an empty
// one, adds none. A path holds at most one level more than a vault's folders nest
// (kMaxFolderDepth): the import then knows the entry lay deeper and says where it put it, and a
// file of nested groups gives paths no longer than that. The paths of the groups count as
// repeated text under the limits (ImportFileRefusedException, tooLarge, past them), and the
// entries against their number (TooManyImportEntriesException).
std::vector<CSVParseResult> parseKeepassXML(const QString& text, const ImportLimits& limits = {});

}  // namespace kelvaro
