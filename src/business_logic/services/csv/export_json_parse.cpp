// The import of our own JSON export.
#include "business_logic/services/csv/export_structure.h"

#include "business_logic/services/csv/import_columns.h"
#include "business_logic/services/csv/import_errors.h"
#include "foundation/json_io.h"

namespace kelvaro {

namespace {

// Each array element gives exactly one row, in order; even an object without keys becomes a secure
// code with empty texts.
std::vector<CSVParseResult> entriesOf(const json::array& entries, const ImportLimits& limits) {
    std::vector<CSVParseResult> results;
    // Counted before any element is converted or memory reserved; exactly maxEntries elements
    // still pass.
    if (qsizetype(entries.size()) > limits.maxEntries) throw TooManyImportEntriesException(limits.maxEntries);
    results.reserve(entries.size());
    for (const json::value& value : entries) {
        const json::object& entry = json::asObject(value, "[]");
        const auto textOf = [&entry](const char* key) { return json::readOptString(entry, key).value_or(QString()); };
        QString name = textOf("name");
        QString username = textOf("username");
        QString password = textOf("password");
        QString note = textOf("note");
        QString folder = textOf("folder");
        QString totp = textOf("totp");
        QStringList urls;
        bool hasUrlEntry = false;
        if (const json::array* list = json::readOptArray(entry, "urls")) {
            // Taken from the list as written, before empty addresses are dropped: "urls": [""]
            // leaves urls empty, yet the entry stays an internet account.
            hasUrlEntry = !list->empty();
            for (const json::value& url : *list) {
                QString address = json::asString(url, "urls[]");
                if (!address.isEmpty()) urls.append(std::move(address));
            }
        }
        if (isOwnExportSecureCode(hasUrlEntry, username, totp)) {
            // Nothing is lost by leaving out urls, username and totp here, as the test above found
            // all three empty.
            results.push_back(
                CSVParseResultSecureCode{std::move(folder), std::move(note), std::move(name), std::move(password)});
        } else {
            results.push_back(CSVParseResultInternetAccount{std::move(folder), std::move(note), std::move(name),
                                                            std::move(urls), std::move(username), std::move(password),
                                                            std::move(totp)});
        }
    }
    return results;
}

}  // namespace

std::vector<CSVParseResult> ExportStructure::fromJson(const QString& text, const ImportLimits& limits) {
    // Empty text is not valid JSON, so without this return it would be refused as damaged.
    if (text.isEmpty()) return {};
    // A named variable, because the string_view passed to the parser points into these bytes.
    const QByteArray utf8 = text.toUtf8();
    // What does not read as our export is the user's file damaged (or another program's), not a
    // fault of the program: the failure names the key and the expected type, never a value.
    try {
        const json::value document = json::parse(std::string_view(utf8.constData(), std::size_t(utf8.size())));
        return entriesOf(json::asArray(document), limits);
    } catch (const JsonFormatError& e) {
        // Only format errors are turned into a refusal; the exception for too many entries passes
        // through unchanged, so the user is told the actual reason.
        refuseImportFile(ImportFileProblem::damaged,
                         std::string("the JSON file does not read as an export: ") + e.what());
    }
}

}  // namespace kelvaro
