#include "business_logic/services/csv/import_file_parse.h"

#include "business_logic/services/csv/csv_parse.h"
#include "business_logic/services/csv/export_structure.h"
#include "business_logic/services/csv/import_errors.h"
#include "business_logic/services/csv/keepass_parser.h"
#include "business_logic/services/csv/xlsx_parse.h"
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
    std::vector<CSVParseResult> entries;
    switch (type) {
        case ImportType::csv:
            entries = parseCSV(decoded(bytes), limits);
            break;
        case ImportType::keepass:
            entries = parseKeepassXML(withoutByteOrderMark(decoded(bytes)), limits);
            break;
        case ImportType::xlsx:
            entries = parseXlsx(bytes, limits);
            break;
        case ImportType::json:
            entries = ExportStructure::fromJson(withoutByteOrderMark(decoded(bytes)), limits);
            break;
    }
    // A file that reads but gives nothing to import is not an import that succeeded.
    if (entries.empty()) refuseImportFile(ImportFileProblem::noEntry, "the file gives no account or code");
    return entries;
}

}  // namespace kelvaro
