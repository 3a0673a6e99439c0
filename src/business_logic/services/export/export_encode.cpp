/*
 * Picks the encoder for the requested format and returns its bytes; the date goes to the PDF
 * alone, and the CSV text is converted to UTF-8 here.
 */
#include "business_logic/services/export/export_encode.h"

#include "business_logic/services/csv/csv_encode.h"
#include "business_logic/services/csv/pdf_encode.h"
#include "business_logic/services/csv/xlsx_encode.h"

namespace kelvaro {

QByteArray encodeExport(ExportFormat format, const std::vector<ExportStructure>& entries, const QDate& date) {
    switch (format) {
        case ExportFormat::csv:
            return encodeCSV(ExportStructure::toCsvRows(entries)).toUtf8();
        case ExportFormat::xlsx:
            return generateXlsx(entries);
        case ExportFormat::pdf:
            return generatePdf(entries, date);
        case ExportFormat::json:
            return ExportStructure::toJson(entries);
    }
    // A value that matches no case gives empty bytes, not an exception.
    return {};
}

}  // namespace kelvaro
