#pragma once
// Which column of an imported table holds which field of a row, and how a row's texts become a
// parsed row. Shared by the CSV and workbook readers.

#include "business_logic/services/csv/csv_parse_result.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

namespace kelvaro {

enum class ImportField : std::size_t { name, urls, username, password, note, folder, totp };
inline constexpr std::size_t kImportFieldCount = 7;

// The column names of each field, tried in this order: the first one present wins, even when its
// cell is empty.
const QStringList& importColumnNames(ImportField field);

// The texts of one row, by field; absent fields are empty.
using ImportRowTexts = std::array<QString, kImportFieldCount>;

// An internet account when the row has an address, a login or a one-time-password value (an
// account without a name or address is not lost or cut down to a code); else a secure code when
// it has a name and a password or a note; else nothing. The address text is split by
// UrlsSeparators::toList.
std::optional<CSVParseResult> classifyImportRow(ImportRowTexts texts);

// A row of our own export: its secure codes are the rows without address, login or one-time
// password, as the export writes them, whatever their code (an empty one included); every other
// row is an internet account. An account without address, login or one-time password writes the
// very row of a code, and comes back as one; an account with a login or a one-time password but
// no name is not turned into a code that would lose them.
bool isOwnExportSecureCode(bool hasUrls, const QString& username, const QString& totp);
// The address text is split on the export's own separator alone.
CSVParseResult classifyOwnExportRow(ImportRowTexts texts, QStringView urlSeparator);

// The column index of each field in a header (the last one of a repeated name, as a later column
// overwrites an earlier one), or none when the header has none of its names. Header cells are
// compared as given.
class ImportColumns {
public:
    // Header cells that are none (in a workbook, cells that are not text) name no column.
    template <typename HeaderCellAt>
    static ImportColumns fromHeader(std::size_t width, HeaderCellAt cellAt);
    static ImportColumns fromHeader(const QStringList& header);

    const std::optional<std::size_t>& columnOf(ImportField field) const {
        return _columns[static_cast<std::size_t>(field)];
    }
    bool any() const;

private:
    static constexpr std::size_t kMaxNamesPerField = 4;
    // The field a column name belongs to and its rank among the field's names.
    static std::optional<std::pair<std::size_t, std::size_t>> _placeOfName(const QString& name);

    std::array<std::optional<std::size_t>, kImportFieldCount> _columns;
};

template <typename HeaderCellAt>
ImportColumns ImportColumns::fromHeader(std::size_t width, HeaderCellAt cellAt) {
    // The last column of each name, in one pass over the header (it may be very wide).
    std::array<std::array<std::optional<std::size_t>, kMaxNamesPerField>, kImportFieldCount> last;
    for (std::size_t j = 0; j < width; ++j) {
        const std::optional<QString> cell = cellAt(j);
        if (!cell) continue;
        if (const auto place = _placeOfName(*cell)) last[place->first][place->second] = j;
    }
    ImportColumns result;
    for (std::size_t f = 0; f < kImportFieldCount; ++f) {
        for (const auto& column : last[f]) {
            if (column) {
                result._columns[f] = column;
                break;
            }
        }
    }
    return result;
}

}  // namespace kelvaro
