#include "business_logic/services/csv/csv_parse.h"

#include "business_logic/services/csv/csv_encode.h"
#include "business_logic/services/csv/export_structure.h"
#include "business_logic/services/csv/import_columns.h"
#include "business_logic/services/csv/import_errors.h"
#include "foundation/exceptions/export_exceptions.h"

#include <QStringView>

#include <functional>
#include <stdexcept>
#include <string>

namespace kelvaro {

namespace {

// A row of fields as read, before trimming.
using CsvRow = std::vector<QString>;

enum class LineEnd { crlf, cr, lf };

struct TrialOutcome {
    bool failed = false;  // a quoted field was still open at the end
    qsizetype rows = 0;
    qsizetype firstRowFields = 0;

    bool accepted() const { return !failed && rows >= 2 && firstRowFields >= 2; }
};

// Reads the text as RFC 4180 CSV with the given delimiter and line end (written by hand: no
// packaged reader runs these delimiter trials). A field that starts with a double quote is quoted:
// inside it a doubled quote stands for one, and delimiters and line ends are plain characters;
// what follows its closing quote up to the next delimiter is kept as it stands. Quotes inside an
// unquoted field are plain characters. A line without any character is no row.
//
// CR LF ends a line in every reading, so that a file's last line end, or an empty line, never
// reads as a short row of a stray CR or LF: with the CR or LF line end those trials would turn a
// one-line CR LF file into two rows.
//
// Without a sink the rows are only counted (nothing is kept). With one, each row is handed over
// as it ends, and a row wider than kMaxImportColumns stops the reading.
TrialOutcome readCsv(QStringView text, QChar delimiter, LineEnd lineEnd, const std::function<void(CsvRow&)>* sink) {
    TrialOutcome outcome;
    const qsizetype n = text.size();
    const bool keep = sink != nullptr;
    CsvRow row;
    QString field;
    qsizetype fieldsInRow = 0;
    bool rowStarted = false;

    // The length of the line end at i, 0 when there is none.
    const auto lineEndAt = [&](qsizetype i) -> qsizetype {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) return 2;
        if (lineEnd == LineEnd::cr && c == QLatin1Char('\r')) return 1;
        if (lineEnd == LineEnd::lf && c == QLatin1Char('\n')) return 1;
        return 0;
    };
    const auto endField = [&] {
        ++fieldsInRow;
        if (!keep) return;
        if (fieldsInRow > kMaxImportColumns)
            throw std::runtime_error("row " + std::to_string(outcome.rows + 1) + " has more than " +
                                     std::to_string(kMaxImportColumns) + " fields");
        row.push_back(std::move(field));
        field = QString();
    };
    // The field under way (empty after a delimiter) ends with its row.
    const auto endRow = [&] {
        if (!rowStarted) return;
        endField();
        if (outcome.rows == 0) outcome.firstRowFields = fieldsInRow;
        ++outcome.rows;
        if (keep) {
            (*sink)(row);
            row.clear();
        }
        fieldsInRow = 0;
        rowStarted = false;
    };

    qsizetype i = 0;
    while (i < n) {
        if (const qsizetype end = lineEndAt(i)) {
            endRow();
            i += end;
            continue;
        }
        rowStarted = true;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] != QLatin1Char('"')) {
                    const qsizetype start = i;
                    while (i < n && text[i] != QLatin1Char('"')) ++i;
                    if (keep) field += text.mid(start, i - start);
                } else if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    if (keep) field += QLatin1Char('"');
                    i += 2;
                } else {
                    ++i;
                    closed = true;
                    break;
                }
            }
            if (!closed) {
                outcome.failed = true;
                return outcome;
            }
        }
        // An unquoted field, or what follows a closing quote, up to a delimiter or a line end.
        const qsizetype start = i;
        while (i < n && text[i] != delimiter && !lineEndAt(i)) ++i;
        if (keep) field += text.mid(start, i - start);
        if (i < n && text[i] == delimiter) {
            endField();
            ++i;
        }
    }
    endRow();
    return outcome;
}

bool isAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// Nothing but line ends: no row at all.
bool holdsNoRow(QStringView text) {
    for (const QChar c : text)
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) return false;
    return true;
}

struct Reading {
    QChar delimiter;
    LineEnd lineEnd;
};

// The delimiter trials: the first reading accepted (at least two rows, the first with at least
// two fields).
Reading _robustParse(QStringView text) {
    const auto trial = [text](QChar delimiter, LineEnd lineEnd) { return readCsv(text, delimiter, lineEnd, nullptr); };
    LineEnd lineEnd = LineEnd::crlf;
    TrialOutcome outcome = trial(QLatin1Char(','), lineEnd);
    if (outcome.accepted()) return {QLatin1Char(','), lineEnd};
    qsizetype keptRows = outcome.failed ? 0 : outcome.rows;
    for (const LineEnd next : {LineEnd::cr, LineEnd::lf}) {
        if (keptRows != 1) break;
        outcome = trial(QLatin1Char(','), next);
        if (outcome.accepted()) return {QLatin1Char(','), next};
        if (!outcome.failed) keptRows = outcome.rows;
        lineEnd = next;
    }
    // A file of one line only.
    if (keptRows == 1) throw CSVEmptyException();
    for (const QChar delimiter : {QLatin1Char(';'), QLatin1Char('\t')}) {
        if (trial(delimiter, lineEnd).accepted()) return {delimiter, lineEnd};
    }
    throw std::runtime_error("No suitable delimiter could be found");
}

QString normalisedHeaderCell(const QString& cell) {
    return cell.toLower().trimmed();
}

// Our own export, known by its exact header: its fields are read as written, without the quote
// that keeps a spreadsheet from running them, so that export then import gives back every value.
bool isOwnExportHeader(const QStringList& header) {
    if (header.size() != qsizetype(kExportCsvHeader.size())) return false;
    for (qsizetype j = 0; j < header.size(); ++j)
        if (header[j] != QLatin1String(kExportCsvHeader[std::size_t(j)])) return false;
    return true;
}

std::vector<CSVParseResult> readRows(QStringView text, const ImportLimits& limits) {
    const Reading reading = _robustParse(text);

    std::vector<CSVParseResult> results;
    std::optional<ImportColumns> columns;
    qsizetype headerWidth = 0;
    bool ownExport = false;
    bool numberingRowSeen = false;
    qsizetype dataRows = 0;
    qsizetype rowNumber = 0;

    const std::function<void(CsvRow&)> sink = [&](CsvRow& row) {
        ++rowNumber;
        const qsizetype width = qsizetype(row.size());
        if (!columns) {
            QStringList header;
            header.reserve(width);
            for (const QString& cell : row) header.append(normalisedHeaderCell(cell));
            // A first row of generic titles ("Column 1", ...) stands above the real header.
            if (!numberingRowSeen && header.front().startsWith(QLatin1String("column"))) {
                numberingRowSeen = true;
                return;
            }
            columns = ImportColumns::fromHeader(header);
            headerWidth = width;
            ownExport = isOwnExportHeader(header);
            return;
        }
        if (width < headerWidth)
            throw std::runtime_error("row " + std::to_string(rowNumber) + " has " + std::to_string(width) +
                                     " fields, the header has " + std::to_string(headerWidth));
        ++dataRows;
        ImportRowTexts texts;
        for (std::size_t f = 0; f < kImportFieldCount; ++f) {
            if (const auto& column = columns->columnOf(static_cast<ImportField>(f)))
                texts[f] = ownExport ? withoutFormulaGuard(row[*column]) : row[*column].trimmed();
        }
        if (ownExport)
            addEntry(results, classifyOwnExportRow(std::move(texts), kExportCsvUrlSeparator), limits);
        else if (auto parsed = classifyImportRow(std::move(texts)))
            addEntry(results, std::move(*parsed), limits);
    };
    readCsv(text, reading.delimiter, reading.lineEnd, &sink);

    if (!columns) throw std::runtime_error("the header row is empty");
    if (dataRows == 0) throw CSVEmptyException();
    return results;
}

}  // namespace

std::vector<CSVParseResult> parseCSV(const QString& text, const ImportLimits& limits) {
    if (text.isEmpty()) throw CSVEmptyException();
    QStringView view(text);
    // Anything before the header's first letter or quote goes: a byte-order mark most often.
    const QChar first = view.front();
    if (!isAsciiLetter(first) && first != QLatin1Char('"') && first != QLatin1Char('\''))
        view = view.mid(first.isHighSurrogate() && view.size() > 1 && view[1].isLowSurrogate() ? 2 : 1);
    if (holdsNoRow(view)) throw CSVEmptyException();
    try {
        return readRows(view, limits);
    } catch (const UserException&) {
        // An empty file, or one of too many entries, is told as such.
        throw;
    } catch (const std::exception& e) {
        throw CSVWrongFormatException(QString::fromUtf8(e.what()));
    }
}

std::vector<CSVParseResult> csvListFromMapList(const std::vector<QHash<QString, QString>>& rows,
                                               const ImportLimits& limits) {
    std::vector<CSVParseResult> results;
    for (const auto& row : rows) {
        ImportRowTexts texts;
        for (std::size_t f = 0; f < kImportFieldCount; ++f) {
            for (const QString& name : importColumnNames(static_cast<ImportField>(f))) {
                const auto cell = row.constFind(name);
                if (cell == row.constEnd()) continue;
                texts[f] = *cell;
                break;
            }
        }
        if (auto parsed = classifyImportRow(std::move(texts))) addEntry(results, std::move(*parsed), limits);
    }
    return results;
}

}  // namespace kelvaro
