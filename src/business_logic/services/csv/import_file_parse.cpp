#include "business_logic/services/csv/import_file_parse.h"

#include "business_logic/services/csv/csv_parse.h"
#include "business_logic/services/csv/import_errors.h"
#include "business_logic/services/csv/keepass_parser.h"
#include "business_logic/services/csv/xlsx_parse.h"
#include "business_logic/services/csv/export_structure.h"
#include "foundation/utf8.h"

namespace kelvaro {

namespace {

QString decoded(const QByteArray& bytes) {
    std::optional<QString> text = decodeUtf8Strict(bytes);
    if (!text) throw ImportEncodingError();
    return std::move(*text);
}

// The CSV reader drops a leading mark by itself; the XML and JSON readers are given the text
// after it.
QString withoutByteOrderMark(QString text) {
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

}  // namespace

std::vector<CSVParseResult> parseImportFile(const QByteArray& bytes, ImportType type, const ImportLimits& limits) {
    switch (type) {
        case ImportType::csv:
            return parseCSV(decoded(bytes));
        case ImportType::keepass:
            return parseKeepassXML(withoutByteOrderMark(decoded(bytes)));
        case ImportType::xlsx:
            return parseXlsx(bytes, limits);
        case ImportType::json:
            return ExportStructure::fromJson(withoutByteOrderMark(decoded(bytes)));
    }
    return {};
}

}  // namespace kelvaro
