#pragma once
// The reader of XLSX workbooks: every sheet in the workbook's order, each with its first row as
// the column names.

#include "business_logic/services/csv/csv_parse_result.h"
#include "business_logic/services/csv/import_limits.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace kelvaro {

// Header cells are the column names exactly as written (case and blanks kept); a header cell that
// is not text names no column. Values are not trimmed; numbers keep their stored digits, booleans
// read TRUE or FALSE. Empty sheets are skipped. Values are cut and counted as the limits say, and
// the entries too. Each part is read as it inflates, never held whole nor built into a tree.
// ImportFileRefusedException for a file that is not a workbook (notAWorkbook); a damaged part, a
// part that declares a document type, two sheets naming one part, or a sheet wider than the
// spreadsheet limit (damaged); parts larger than their caps, alone or together, refused from the
// sizes the archive gives before any is read, or cells giving more text than the limits allow
// (tooLarge).
std::vector<CSVParseResult> parseXlsx(const QByteArray& bytes, const ImportLimits& limits = {});

}  // namespace kelvaro
