#pragma once
// The printable PDF of the export: one table of every entry over as many landscape A4 pages as
// it needs, with a footer on each page ("2/7 - Kelvaro - 2026/12/15").
//
// The text is set in Noto Sans (Noto Sans Mono for passwords) with the other Noto families as
// fallbacks, so every script prints, right-to-left included; the PDF embeds the glyphs it uses.

#include "business_logic/services/csv/export_structure.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <array>
#include <cstddef>
#include <vector>

namespace kelvaro {

inline constexpr int kPdfColumnCount = 7;  // folder, name, username, password, urls, note, totp

// How wide a column is: as wide as its content, or a share of the width the others leave.
enum class PdfColumnRule { intrinsic, flexible };

// The longest content of each column, in code points (a surrogate pair counts once).
struct MaxLineLengths {
    // folder, name, username, password, totp: the whole text; urls: the longest single URL;
    // note: the longest line.
    std::array<qsizetype, kPdfColumnCount> lengths{};

    static MaxLineLengths from(const std::vector<ExportStructure>& entries);
    // The password column is sized to its content up to 50 characters, the others up to 30;
    // longer ones are flexible.
    std::array<PdfColumnRule, kPdfColumnCount> toColumnWidths() const;

    bool operator==(const MaxLineLengths&) const = default;
};

// What the table shows of a URL: the scheme, "://", the host and a port the URL states (not a
// scheme's default one); a text without a scheme and a host is shown as it is.
QString pdfUrlOrigin(const QString& url);

// The widths of the columns in points. An intrinsic column gets its content's width; the
// flexible ones share what is left in equal parts, each at least minFlexibleWidth: when the
// intrinsic columns leave less, they are narrowed in proportion so the table fits the page.
std::array<double, kPdfColumnCount> pdfColumnWidths(const std::array<PdfColumnRule, kPdfColumnCount>& rules,
                                                    const std::array<double, kPdfColumnCount>& contentWidths,
                                                    double pageWidth, double minFlexibleWidth);

// One row of the table, or the part of it that one page shows: the lines of each cell from
// firstLine, lineCount of them.
struct PdfRowSlice {
    std::size_t row = 0;
    int page = 0;
    double top = 0;
    double height = 0;
    std::array<int, kPdfColumnCount> firstLine{};
    std::array<int, kPdfColumnCount> lineCount{};

    bool operator==(const PdfRowSlice&) const = default;
};

// The heights of the lines of each cell of a row.
using PdfRowLines = std::array<std::vector<double>, kPdfColumnCount>;

// Places the rows from top down to bottom on each page, each cell padded on both sides: a row
// that does not fit in what is left of a page starts the next one; a row taller than a whole
// page is split between lines over as many pages as it needs.
std::vector<PdfRowSlice> paginatePdfTable(const std::vector<PdfRowLines>& rows, double padding, double top,
                                          double bottom);

// The document, in the entries' order. Blocking: callers run it on a worker thread. Needs a
// QGuiApplication (for the fonts).
QByteArray generatePdf(const std::vector<ExportStructure>& entries, const QDate& date);

}  // namespace kelvaro
