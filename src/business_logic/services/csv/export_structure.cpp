/*
 * Puts the entries of an export in a repeatable order and turns them into JSON bytes or CSV rows,
 * and maps export formats to names and file names. The two writers keep the order they are given,
 * so a caller who wants sorted output runs sortExportEntries first. Neither writes the element id,
 * which serves only the sort and diagnostics.
 */
#include "business_logic/services/csv/export_structure.h"

#include "foundation/json_text_writer.h"
#include "foundation/record_support.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace kelvaro {

using namespace records;

std::size_t ExportStructure::hash() const {
    return hashFields("ExportStructure", name, urls, username, password, note, folder, totp, elementId);
}

QString ExportStructure::toString() const {
    return TextForm(QStringLiteral("ExportStructure"))
        .field("name", name)
        .field("urls", int(urls.size()))
        .secret("username")
        .secret("password")
        .secret("note")
        .field("folder", folder)
        .secret("totp")
        .field("elementId", elementId)
        .done();
}

namespace {

// Read in both directions, format to name and name to format, so a new format needs a row here and
// a larger array size.
constexpr std::array<EnumEntry<ExportFormat>, 4> kFormats = {{
    {ExportFormat::csv, "csv", "csv"},
    {ExportFormat::xlsx, "xlsx", "xlsx"},
    {ExportFormat::pdf, "pdf", "pdf"},
    {ExportFormat::json, "json", "json"},
}};

}  // namespace

QString exportFormatName(ExportFormat format) {
    return QLatin1String(entryOf(kFormats, format).wire);
}

std::optional<ExportFormat> exportFormatFromName(const QString& name) {
    return fromWire(kFormats, name);
}

QString exportFileName(ExportFormat format, const QDate& date) {
    return QStringLiteral("Kelvaro-export-") + date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('.') +
           exportFormatName(format);
}

void sortExportEntries(std::vector<ExportStructure>& entries) {
    // Lower-cased once per entry, not once per comparison.
    struct Key {
        QString folder, name, username;
    };
    // keys[i] belongs to entries[i], so neither vector may be reordered while the sort runs; only
    // the indices in order move.
    std::vector<Key> keys;
    keys.reserve(entries.size());
    for (const auto& e : entries) keys.push_back({e.folder.toLower(), e.name.toLower(), e.username.toLower()});
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // QString's operator< compares UTF-16 code units.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // The first differing part decides. The element id is compared as it stands, and since
        // std::sort is not stable, it alone fixes the order of entries whose other three parts
        // match.
        return std::tie(keys[a].folder, keys[a].name, keys[a].username, entries[a].elementId) <
               std::tie(keys[b].folder, keys[b].name, keys[b].username, entries[b].elementId);
    });
    std::vector<ExportStructure> sorted;
    sorted.reserve(entries.size());
    // Each index occurs once, so each entry is moved once. With order {2, 0, 1} the old third
    // entry comes first.
    for (const std::size_t i : order) sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
}

QByteArray ExportStructure::toJson(const std::vector<ExportStructure>& entries) {
    json::TextWriter writer(entries.size() * 256 + 16);
    writer.beginArray();
    for (const auto& e : entries) {
        writer.beginObject();
        writer.key("folder");
        writer.string(e.folder);
        writer.key("name");
        writer.string(e.name);
        writer.key("username");
        writer.string(e.username);
        writer.key("password");
        writer.string(e.password);
        writer.key("urls");
        writer.beginArray();
        // No address gives an empty array, which fromJson counts as no address; with username and
        // totp also empty, such an entry is read back as a secure code.
        for (const auto& url : e.urls) writer.string(url);
        writer.endArray();
        writer.key("note");
        writer.string(e.note);
        writer.key("totp");
        writer.string(e.totp);
        writer.endObject();
    }
    writer.endArray();
    return writer.finish();
}

std::vector<QStringList> ExportStructure::toCsvRows(const std::vector<ExportStructure>& entries) {
    std::vector<QStringList> rows;
    // One more than the entries, for the header row.
    rows.reserve(entries.size() + 1);
    QStringList header;
    for (const char* column : kExportCsvHeader) header << QLatin1String(column);
    rows.push_back(std::move(header));
    for (const auto& e : entries) {
        // The cells must follow the order of kExportCsvHeader, as nothing else ties them to their
        // titles. value(0) gives an empty text for an empty list; addresses a and b give the cells
        // "a" and "a - b".
        rows.push_back({e.folder, e.name, e.username, e.password, e.urls.value(0),
                        e.urls.join(QStringView(kExportCsvUrlSeparator)), e.note, e.totp});
    }
    return rows;
}

}  // namespace kelvaro
