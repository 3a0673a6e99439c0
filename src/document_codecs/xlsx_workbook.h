#pragma once
// The export's workbook, written with libxlsxwriter.

#include "business_logic/services/csv/export_structure.h"

#include <QByteArray>

#include <vector>

namespace kelvaro {

// The workbook generateXlsx describes, of entries whose every value fits a cell;
// std::runtime_error when it cannot be written.
QByteArray writeExportWorkbook(const std::vector<ExportStructure>& entries);

}  // namespace kelvaro
