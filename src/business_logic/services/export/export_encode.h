#pragma once
// The bytes of an export file in one of the formats.

#include "business_logic/services/csv/export_structure.h"

#include <QByteArray>
#include <QDate>

#include <vector>

namespace kelvaro {

// The entries in the given order: CSV (UTF-8 with its byte-order mark), XLSX, PDF (dated) or
// JSON. Blocking; the PDF needs a QGuiApplication.
QByteArray encodeExport(ExportFormat format, const std::vector<ExportStructure>& entries, const QDate& date);

}  // namespace kelvaro
