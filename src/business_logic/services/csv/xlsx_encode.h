#pragma once
// The XLSX workbook of the export.

#include "business_logic/services/csv/export_structure.h"

#include <QByteArray>

#include <array>
#include <vector>

namespace kelvaro {

// The header row, in order.
inline constexpr std::array<const char*, 7> kExportXlsxHeader = {"folder", "name", "username", "password",
                                                                 "urls",   "note", "totp"};

// The most characters a cell of a workbook holds.
inline constexpr qsizetype kXlsxCellMaxLength = 32767;

// One sheet named "Kelvaro": a bold header row "folder", "name", "username", "password", "urls",
// "note", "totp", then one row of text cells per entry in order (the URLs joined by line
// feeds); the first six columns wrap their text and are as wide as their longest line.
// ExportCellTooLongException, naming the entry, when a value would not fit in a cell: a cut
// value would lose data without a word. std::runtime_error when the workbook cannot be written.
QByteArray generateXlsx(const std::vector<ExportStructure>& entries);

}  // namespace kelvaro
