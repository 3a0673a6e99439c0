#include "document_codecs/xlsx_workbook.h"

#include "business_logic/services/csv/xlsx_encode.h"

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <utility>

namespace kelvaro {

namespace {

constexpr int kWrappedColumns = 6;
// Excel's widest column, in characters.
constexpr double kMaxColumnWidth = 255;

[[noreturn]] void fail(const char* step, lxw_error error) {
    throw std::runtime_error(std::string("Cannot write the workbook (") + step + "): " + lxw_strerror(error));
}

// Code points of the longest line: the width a column needs to show the text unwrapped.
qsizetype longestLine(const QString& text) {
    qsizetype longest = 0, current = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\n')) {
            longest = std::max(longest, current);
            current = 0;
        } else if (!text[i].isLowSurrogate()) {
            ++current;
        }
    }
    return std::max(longest, current);
}

bool isHexDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f');
}

// Workbook text stands for a character XML cannot hold as "_xHHHH_" (the writer so writes a CR),
// and every reader decodes that shape: the "_" of a text that has it is written "_x005F_", so
// that "_x0041_" reads back as itself and not as "A".
QString escapedCellText(const QString& text) {
    QString escaped;
    qsizetype copied = 0;  // how much of the text `escaped` holds
    bool any = false;
    for (qsizetype at = text.indexOf(QLatin1String("_x")); at >= 0 && at + 7 <= text.size();
         at = text.indexOf(QLatin1String("_x"), at + 1)) {
        if (text[at + 6] != QLatin1Char('_') || !std::all_of(text.begin() + at + 2, text.begin() + at + 6, isHexDigit))
            continue;
        escaped += QStringView(text).mid(copied, at - copied);
        escaped += QLatin1String("_x005F");
        copied = at;  // the "_" itself follows: it ends the escape
        any = true;
    }
    if (!any) return text;
    escaped += QStringView(text).mid(copied);
    return escaped;
}

// Owns the workbook until it is closed, so a failure half-way frees it.
class Workbook {
public:
    Workbook(const QByteArray& path, const QByteArray& tmpdir) : _tmpdir(tmpdir) {
        lxw_workbook_options options{};
        options.tmpdir = _tmpdir.data();
        _workbook = workbook_new_opt(path.constData(), &options);
        if (!_workbook) throw std::runtime_error("Cannot create the workbook");
    }
    ~Workbook() {
        if (_workbook) workbook_close(_workbook);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_workbook* get() const { return _workbook; }
    void close() {
        const lxw_error error = workbook_close(std::exchange(_workbook, nullptr));
        if (error != LXW_NO_ERROR) fail("close", error);
    }

private:
    QByteArray _tmpdir;
    lxw_workbook* _workbook = nullptr;
};

}  // namespace

QByteArray writeExportWorkbook(const std::vector<ExportStructure>& entries) {
    // The writer builds the file on disk: in a folder of our own, readable by the user only,
    // removed with what it holds.
    QTemporaryDir dir;
    if (!dir.isValid()) throw std::runtime_error("Cannot create a temporary folder for the workbook");
    const QString path = dir.filePath(QStringLiteral("export.xlsx"));
    {
        Workbook workbook(QFile::encodeName(path), QFile::encodeName(dir.path()));
        lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), "Kelvaro");
        if (!sheet) throw std::runtime_error("Cannot add the worksheet");
        lxw_format* bold = workbook_add_format(workbook.get());
        format_set_bold(bold);
        lxw_format* wrapped = workbook_add_format(workbook.get());
        format_set_text_wrap(wrapped);

        std::array<qsizetype, kWrappedColumns> widths{};
        auto write = [&](lxw_row_t row, int column, const QString& text, lxw_format* format) {
            const QByteArray utf8 = escapedCellText(text).toUtf8();
            const lxw_error error = worksheet_write_string(sheet, row, lxw_col_t(column), utf8.constData(), format);
            if (error != LXW_NO_ERROR) fail("cell", error);
            if (column < kWrappedColumns) widths[column] = std::max(widths[column], longestLine(text));
        };
        for (int c = 0; c < int(kExportXlsxHeader.size()); ++c) write(0, c, QLatin1String(kExportXlsxHeader[c]), bold);
        lxw_row_t row = 1;
        for (const auto& e : entries) {
            write(row, 0, e.folder, wrapped);
            write(row, 1, e.name, wrapped);
            write(row, 2, e.username, wrapped);
            write(row, 3, e.password, wrapped);
            write(row, 4, e.urls.join(QStringView(kExportXlsxUrlSeparator)), wrapped);
            write(row, 5, e.note, wrapped);
            write(row, 6, e.totp, nullptr);
            ++row;
        }
        // Fitted by hand: this version of the writer has no automatic fit. A character is about
        // one unit of width; two more leave room for the cell's margins.
        for (int c = 0; c < kWrappedColumns; ++c) {
            const double width = std::min(kMaxColumnWidth, double(widths[c]) + 2);
            const lxw_error error = worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), width, nullptr);
            if (error != LXW_NO_ERROR) fail("column", error);
        }
        workbook.close();
    }

    // A workbook that cannot be read back is a failure, never an empty export file.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("Cannot read the workbook back");
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) throw std::runtime_error("The workbook is empty");
    return bytes;
}

}  // namespace kelvaro
