#pragma once
// One exported entry of a vault, the export formats, the order entries are written in, and the
// JSON and CSV forms of a list of entries.

#include "business_logic/services/csv/csv_parse_result.h"
#include "business_logic/services/csv/import_limits.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace kelvaro {

// An internet account, secure code or connector account as the export files hold it. Every
// field is a text ("" when the element has none).
struct ExportStructure {
    QString name{};
    QStringList urls{};
    QString username{};
    QString password{};
    QString note{};
    QString folder{};  // "A/B": the path of folder names, "" at the root
    QString totp{};    // an otpauth URL, "" when none
    // Not written: breaks ties of the sort so that two exports of one vault are identical.
    QString elementId{};

    bool operator==(const ExportStructure&) const = default;
    std::size_t hash() const;
    // For diagnostics: never shows the login, password, note or one-time-password secret.
    QString toString() const;

    // The JSON file: an array of one object per entry with the keys "folder", "name", "username",
    // "password", "urls", "note", "totp" in that order; compact UTF-8 without a byte-order mark.
    static QByteArray toJson(const std::vector<ExportStructure>& entries);
    // The CSV rows: the header (kExportCsvHeader), then one row per entry: the first URL alone,
    // then every URL joined by " - ".
    static std::vector<QStringList> toCsvRows(const std::vector<ExportStructure>& entries);
    // Our JSON file read back by the import (with the other readers, in services/csv). An empty
    // text gives no row. An object becomes a secure code whose code is its password when it has
    // no "urls" element, username or one-time-password value; every other object an internet
    // account keeping only the non-empty addresses. Missing or null keys read as empty.
    // ImportFileRefusedException (damaged; the detail names the key, never a value) for text that
    // is not a JSON array of objects, nests too deep, or holds a non-text value where a text
    // belongs; TooManyImportEntriesException for more entries than the limits take.
    static std::vector<CSVParseResult> fromJson(const QString& text, const ImportLimits& limits = {});
};

// In the order the format dialog offers them; the file extension of each is its name.
enum class ExportFormat { csv, xlsx, pdf, json };

QString exportFormatName(ExportFormat format);
std::optional<ExportFormat> exportFormatFromName(const QString& name);

// The name proposed by the save dialog: "Kelvaro-export-<yyyy-MM-dd>.<extension>".
QString exportFileName(ExportFormat format, const QDate& date);

// By folder, then name, then login, each lower-cased and compared by UTF-16 code units; ties
// by element id.
void sortExportEntries(std::vector<ExportStructure>& entries);

// How a CSV row joins an entry's addresses in its "urls" cell, and a workbook row in its "urls" cell.
inline constexpr char16_t kExportCsvUrlSeparator[] = u" - ";
inline constexpr char16_t kExportXlsxUrlSeparator[] = u"\n";

// The CSV columns, in order.
inline constexpr std::array<const char*, 8> kExportCsvHeader = {"folder", "name", "username", "password",
                                                                "url",    "urls", "note",     "totp"};

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::ExportStructure> {
    std::size_t operator()(const kelvaro::ExportStructure& e) const noexcept { return e.hash(); }
};
