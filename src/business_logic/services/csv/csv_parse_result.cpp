/*
 * Gives both kinds of imported row a hash and a diagnostic text, and lets callers use the variant
 * without asking which kind it holds. The free functions visit the variant and forward to the
 * struct inside, so a further kind would need the same two methods and a folder field.
 */
#include "business_logic/services/csv/csv_parse_result.h"

#include "foundation/record_support.h"

namespace kelvaro {

using records::hashFields;
using records::TextForm;

std::size_t CSVParseResultInternetAccount::hash() const {
    return hashFields("CSVParseResultInternetAccount", folder, note, name, urls, username, password, totp);
}

QString CSVParseResultInternetAccount::toString() const {
    return TextForm(QStringLiteral("CSVParseResultInternetAccount"))
        .field("folder", folder)
        .secret("note")
        .field("name", name)
        .field("urls", urls)
        .field("username", username)
        .secret("password")
        .secret("totp")
        .done();
}

std::size_t CSVParseResultSecureCode::hash() const {
    return hashFields("CSVParseResultSecureCode", folder, note, name, code);
}

QString CSVParseResultSecureCode::toString() const {
    return TextForm(QStringLiteral("CSVParseResultSecureCode"))
        .field("folder", folder)
        .secret("note")
        .field("name", name)
        .secret("code")
        .done();
}

std::size_t hashOf(const CSVParseResult& row) {
    return std::visit([](const auto& r) { return r.hash(); }, row);
}

QString toString(const CSVParseResult& row) {
    return std::visit([](const auto& r) { return r.toString(); }, row);
}

// The lambda spells out its reference return type: a deduced one would copy the folder and leave
// the caller with a reference to a destroyed temporary. The result is valid only while the row
// lives.
const QString& folderOf(const CSVParseResult& row) {
    return std::visit([](const auto& r) -> const QString& { return r.folder; }, row);
}

// Only the ending counts: "a.json.csv" is csv, and so is "a.XML".
ImportType fromFilename(const QString& fileName) {
    if (fileName.endsWith(QLatin1String(".xml"))) return ImportType::keepass;
    if (fileName.endsWith(QLatin1String(".xlsx"))) return ImportType::xlsx;
    if (fileName.endsWith(QLatin1String(".json"))) return ImportType::json;
    return ImportType::csv;
}

}  // namespace kelvaro
