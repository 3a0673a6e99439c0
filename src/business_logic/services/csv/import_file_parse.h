#pragma once
// An import file's bytes to its parsed rows, by the file's kind.

#include "business_logic/services/csv/csv_parse_result.h"
#include "business_logic/services/csv/import_limits.h"

#include <QByteArray>

#include <vector>

namespace kelvaro {

// CSV, KeePass and JSON files are read as strict UTF-8, with or without a byte-order mark
// (ImportEncodingError otherwise); a workbook is read as bytes. The whole file is read before a
// row is returned: any failure gives no row at all. Every reader keeps within the limits. A file
// that gives no account or code is refused (ImportFileRefusedException, noEntry). Pure: safe on a
// worker thread.
std::vector<CSVParseResult> parseImportFile(const QByteArray& bytes, ImportType type, const ImportLimits& limits = {});

}  // namespace kelvaro
