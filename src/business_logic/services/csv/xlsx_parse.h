#pragma once
// The reader of XLSX workbooks: every sheet in the workbook's order, each with its first row as
// the column names.

#include "business_logic/services/csv/csv_parse_result.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace kelvaro {

// The most one part of a workbook (a sheet, the shared strings) may inflate to. Far above any
// password export, it stops an archive built to expand into all the memory; it also bounds the
// parsed XML tree, which takes several times the text.
inline constexpr std::int64_t kMaxWorkbookPartSize = 64 * 1024 * 1024;
// The most all the parts read may inflate to together: a workbook of many sheets, each under the
// cap above, would otherwise be read for minutes.
inline constexpr std::int64_t kMaxWorkbookSize = 2 * kMaxWorkbookPartSize;

// Header cells are the column names exactly as written (case and blanks kept); a header cell that
// is not text names no column. Values are not trimmed; numbers keep their stored digits, booleans
// read TRUE or FALSE. Empty sheets are skipped. ImportFormatError for a file that is not a
// workbook, a damaged or over-large part, parts over-large together, or a sheet wider than the spreadsheet limit.
std::vector<CSVParseResult> parseXlsx(const QByteArray& bytes);

}  // namespace kelvaro
