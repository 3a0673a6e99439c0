#pragma once
// The reader of CSV exports of other password managers: the delimiters are found by trial, the
// first row names the columns, every later row becomes a parsed row.

#include "business_logic/services/csv/csv_parse_result.h"
#include "business_logic/services/csv/import_limits.h"

#include <QHash>
#include <QString>

#include <vector>

namespace kelvaro {

// The widest row read: a spreadsheet's own limit. A wider file cannot come from a password
// manager, and refusing it keeps a hostile one from filling the memory.
inline constexpr qsizetype kMaxImportColumns = 16384;

// CSVEmptyException for an empty text, a single row or no data row; CSVWrongFormatException
// (whose message never quotes the file) when no delimiter fits, a row is shorter than the
// header, or a row is wider than kMaxImportColumns; TooManyImportEntriesException, as soon as it
// is met, for more entries than the limits take.
std::vector<CSVParseResult> parseCSV(const QString& text, const ImportLimits& limits = {});

// Rows given as maps from column name to cell text, in order, become parsed rows; rows that are
// neither an account nor a code are dropped. TooManyImportEntriesException as above.
std::vector<CSVParseResult> csvListFromMapList(const std::vector<QHash<QString, QString>>& rows,
                                               const ImportLimits& limits = {});

}  // namespace kelvaro
