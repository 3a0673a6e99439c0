#pragma once
// Failures of the import readers besides the CSV reader's own exceptions. Their texts name the
// problem and never quote the file: its cells hold passwords.

#include "business_logic/services/csv/csv_parse_result.h"
#include "business_logic/services/csv/import_limits.h"
#include "foundation/exceptions/export_exceptions.h"

#include <QString>

#include <stdexcept>
#include <string>
#include <vector>

namespace kelvaro {

// Refuses the whole file: the problem is what the user is told, the detail (a part, a cap) goes
// to the log.
[[noreturn]] inline void refuseImportFile(ImportFileProblem problem, const std::string& detail) {
    throw ImportFileRefusedException(problem, QString::fromStdString(detail));
}

// Adds an entry read from the file; TooManyImportEntriesException once the file gives more
// entries than the limits take, so that a reader stops there.
inline void addEntry(std::vector<CSVParseResult>& entries, CSVParseResult entry, const ImportLimits& limits) {
    if (qsizetype(entries.size()) >= limits.maxEntries) throw TooManyImportEntriesException(limits.maxEntries);
    entries.push_back(std::move(entry));
}

// A text file (CSV, XML or JSON) whose bytes are not UTF-8.
class ImportEncodingError : public std::runtime_error {
public:
    ImportEncodingError() : std::runtime_error("the import file is not UTF-8 text") {}
};

}  // namespace kelvaro
