// The import of our own JSON export.
#include "business_logic/services/csv/export_structure.h"

#include "business_logic/services/csv/import_columns.h"
#include "foundation/json_io.h"

namespace kelvaro {

std::vector<CSVParseResult> ExportStructure::fromJson(const QString& text) {
    std::vector<CSVParseResult> results;
    if (text.isEmpty()) return results;
    const QByteArray utf8 = text.toUtf8();
    const json::value document = json::parse(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    const json::array& entries = json::asArray(document);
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
            hasUrlEntry = !list->empty();
            for (const json::value& url : *list) {
                QString address = json::asString(url, "urls[]");
                if (!address.isEmpty()) urls.append(std::move(address));
            }
        }
        if (isOwnExportSecureCode(hasUrlEntry, username, totp)) {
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

}  // namespace kelvaro
