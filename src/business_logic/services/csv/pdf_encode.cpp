#include "business_logic/services/csv/pdf_encode.h"

#include "business_logic/services/csv/pdf_text_map.h"
#include "business_logic/services/helpers/safe_uri.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <QTextOption>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <stdexcept>

namespace kelvaro {

namespace {

// Code points of the text: a surrogate pair counts once.
qsizetype codePoints(QStringView text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        ++count;
    }
    return count;
}

qsizetype longestLineOf(const QString& text) {
    qsizetype longest = 0;
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n')))
        longest = std::max(longest, codePoints(line));
    return longest;
}

}  // namespace

MaxLineLengths MaxLineLengths::from(const std::vector<ExportStructure>& entries) {
    MaxLineLengths m;
    auto keep = [&](int column, qsizetype length) { m.lengths[column] = std::max(m.lengths[column], length); };
    for (const auto& e : entries) {
        keep(0, codePoints(e.folder));
        keep(1, codePoints(e.name));
        keep(2, codePoints(e.username));
        keep(3, codePoints(e.password));
        for (const auto& url : e.urls) keep(4, codePoints(url));
        keep(5, longestLineOf(e.note));
        keep(6, codePoints(e.totp));
    }
    return m;
}

std::array<PdfColumnRule, kPdfColumnCount> MaxLineLengths::toColumnWidths() const {
    std::array<PdfColumnRule, kPdfColumnCount> rules{};
    for (int c = 0; c < kPdfColumnCount; ++c) {
        const qsizetype limit = c == 3 ? 50 : 30;
        rules[c] = lengths[c] <= limit ? PdfColumnRule::intrinsic : PdfColumnRule::flexible;
    }
    return rules;
}

QString pdfUrlOrigin(const QString& url) {
    // Tolerant, as the program's own address parse: a space or a stray "%" in the path or query
    // must not keep the whole address, tokens included, in the printed table.
    const QUrl parsed(url);
    // A bare domain name reads as a path without scheme or host: its origin would be "://".
    if (!parsed.isValid() || parsed.scheme().isEmpty() || parsed.host().isEmpty()) return url;
    return getSafeOrigin(parsed);
}

std::array<double, kPdfColumnCount> pdfColumnWidths(const std::array<PdfColumnRule, kPdfColumnCount>& rules,
                                                    const std::array<double, kPdfColumnCount>& contentWidths,
                                                    double pageWidth, double minFlexibleWidth) {
    double intrinsic = 0;
    int flexible = 0;
    for (int c = 0; c < kPdfColumnCount; ++c) {
        if (rules[c] == PdfColumnRule::flexible)
            ++flexible;
        else
            intrinsic += contentWidths[c];
    }
    const double room = std::max(0.0, pageWidth - flexible * minFlexibleWidth);
    const double scale = intrinsic > room ? room / intrinsic : 1.0;
    const double share = flexible > 0 ? (pageWidth - intrinsic * scale) / flexible : 0.0;
    std::array<double, kPdfColumnCount> widths{};
    for (int c = 0; c < kPdfColumnCount; ++c)
        widths[c] = rules[c] == PdfColumnRule::flexible ? share : contentWidths[c] * scale;
    return widths;
}

std::vector<PdfRowSlice> paginatePdfTable(const std::vector<PdfRowLines>& rows, double padding, double top,
                                          double bottom) {
    constexpr double kSlack = 1e-6;
    std::vector<PdfRowSlice> slices;
    int page = 0;
    double y = top;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const PdfRowLines& cells = rows[r];
        std::array<int, kPdfColumnCount> lineCounts{};
        double textHeight = 0;
        for (int c = 0; c < kPdfColumnCount; ++c) {
            lineCounts[c] = int(cells[c].size());
            textHeight = std::max(textHeight, std::accumulate(cells[c].begin(), cells[c].end(), 0.0));
        }
        const double height = textHeight + 2 * padding;
        if (y + height > bottom + kSlack && height <= bottom - top + kSlack && y > top) {
            ++page;
            y = top;
        }
        if (y + height <= bottom + kSlack) {
            slices.push_back({r, page, y, height, {}, lineCounts});
            y += height;
            continue;
        }
        // Taller than a page: as many lines of each cell as the page still holds, then the rest
        // on the next pages.
        std::array<int, kPdfColumnCount> next{};
        for (;;) {
            const double available = bottom - y - 2 * padding;
            std::array<int, kPdfColumnCount> taken{};
            double used = 0;
            bool any = false;
            for (int c = 0; c < kPdfColumnCount; ++c) {
                double h = 0;
                int k = next[c];
                while (k < lineCounts[c] && h + cells[c][k] <= available + kSlack) h += cells[c][k++];
                taken[c] = k - next[c];
                any = any || taken[c] > 0;
                used = std::max(used, h);
            }
            if (!any) {
                if (y > top) {
                    ++page;
                    y = top;
                    continue;
                }
                // A single line taller than a page: shown alone, cut by the page's end.
                for (int c = 0; c < kPdfColumnCount; ++c) {
                    if (next[c] >= lineCounts[c]) continue;
                    taken[c] = 1;
                    used = std::max(used, cells[c][next[c]]);
                }
            }
            slices.push_back({r, page, y, used + 2 * padding, next, taken});
            y += used + 2 * padding;
            bool done = true;
            for (int c = 0; c < kPdfColumnCount; ++c) {
                next[c] += taken[c];
                done = done && next[c] >= lineCounts[c];
            }
            if (done) break;
            ++page;
            y = top;
        }
    }
    return slices;
}

namespace {

// Device units per point: fine enough that layouts do not drift by rounding.
constexpr double kUnitsPerPoint = 10;
constexpr int kResolution = int(72 * kUnitsPerPoint);
constexpr double kPadding = 5 * kUnitsPerPoint;
constexpr double kBorder = 1 * kUnitsPerPoint;
constexpr double kFontSize = 8;
constexpr double kMinFlexibleWidth = 80 * kUnitsPerPoint;

const char* const kHeaders[kPdfColumnCount] = {"Folder", "Name", "Username", "Password", "Urls", "Note", "Totp"};

QFont exportFont(const QString& family, QFont::StyleHint hint, bool bold) {
    QFont font;
    // Where no family of the list is installed, the platform's own of that kind.
    font.setStyleHint(hint);
    // The first family that has a glyph for a character draws it. Emoji come from a font with
    // outlines: colour bitmap fonts print nothing in most readers.
    font.setFamilies({family, QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Arabic"),
                      QStringLiteral("Noto Sans Hebrew"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Noto Sans Symbols"), QStringLiteral("Noto Sans Symbols2"),
                      QStringLiteral("Noto Emoji"), QStringLiteral("Symbola")});
    font.setPointSizeF(kFontSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

// One cell of the table: its text, in the table's one size, with the padding every cell has.
struct PdfCell {
    QString text;
    QFont font;
};

struct Fonts {
    QFont regular = exportFont(QStringLiteral("Noto Sans"), QFont::SansSerif, false);
    QFont bold = exportFont(QStringLiteral("Noto Sans"), QFont::SansSerif, true);
    // Fixed-width, so that characters alike (l, I, 1) read apart.
    QFont password = exportFont(QStringLiteral("Noto Sans Mono"), QFont::Monospace, false);
    QFont passwordBold = exportFont(QStringLiteral("Noto Sans Mono"), QFont::Monospace, true);

    PdfCell myText(const QString& text, bool bold = false, bool isPassword = false) const {
        return {text, isPassword ? (bold ? passwordBold : password) : (bold ? this->bold : regular)};
    }
};

// Line ends become line separators, which the layout breaks on.
QString cellText(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QChar::LineSeparator);
    out.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return out;
}

// The text broken into lines of at most the width, each placed under the previous one. A
// right-to-left text reads from the right edge.
std::unique_ptr<QTextLayout> layoutText(const QString& text, const QFont& font, double width, QPaintDevice* device) {
    auto layout = std::make_unique<QTextLayout>(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    double y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(std::max(width, 1.0));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

// The table's cells: the header row, then one row per entry.
struct Table {
    std::vector<std::array<PdfCell, kPdfColumnCount>> rows;
};

Table tableOf(const std::vector<ExportStructure>& entries, const Fonts& fonts) {
    Table table;
    table.rows.reserve(entries.size() + 1);
    std::array<PdfCell, kPdfColumnCount> header;
    for (int c = 0; c < kPdfColumnCount; ++c) header[c] = fonts.myText(QLatin1String(kHeaders[c]), true);
    table.rows.push_back(header);
    for (const auto& e : entries) {
        table.rows.push_back({fonts.myText(cellText(e.folder)), fonts.myText(cellText(e.name)),
                              fonts.myText(cellText(e.username)), fonts.myText(cellText(e.password), false, true),
                              fonts.myText(cellText(e.urls.join(QLatin1Char('\n')))), fonts.myText(cellText(e.note)),
                              fonts.myText(cellText(e.totp))});
    }
    return table;
}

}  // namespace

// The table is laid out by hand: every footer needs the page count before the first page is
// drawn, and a row taller than a page must split between lines.
QByteArray generatePdf(const std::vector<ExportStructure>& entries, const QDate& date) {
    std::vector<ExportStructure> copies = entries;
    for (auto& e : copies)
        for (auto& url : e.urls) url = pdfUrlOrigin(url);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("Kelvaro"));
    writer.setResolution(kResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
    const QRectF page = writer.pageLayout().fullRectPixels(kResolution);

    const Fonts fonts;
    const Table table = tableOf(copies, fonts);

    // Column widths: the intrinsic ones as wide as their widest line, padding included.
    const auto rules = MaxLineLengths::from(copies).toColumnWidths();
    std::array<double, kPdfColumnCount> contentWidths{};
    for (int c = 0; c < kPdfColumnCount; ++c) {
        if (rules[c] == PdfColumnRule::flexible) continue;
        double widest = 0;
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            const PdfCell& cell = table.rows[r][c];
            const QFontMetricsF metrics(cell.font, &writer);
            for (const QStringView line : QStringView(cell.text).split(QChar::LineSeparator))
                widest = std::max(widest, metrics.horizontalAdvance(line.toString()));
        }
        contentWidths[c] = std::ceil(widest) + 2 * kPadding + kBorder;
    }
    // Half a border inside the page on each side, so the outer lines print whole.
    const double tableWidth = page.width() - kBorder;
    const auto widths = pdfColumnWidths(rules, contentWidths, tableWidth, kMinFlexibleWidth);
    std::array<double, kPdfColumnCount> lefts{};
    for (int c = 1; c < kPdfColumnCount; ++c) lefts[c] = lefts[c - 1] + widths[c - 1];
    auto textWidth = [&](int c) { return widths[c] - 2 * kPadding - kBorder; };

    const double footerHeight = QFontMetricsF(fonts.regular, &writer).height() + 2 * kPadding;
    const double top = kBorder / 2;
    const double bottom = page.height() - footerHeight;

    // First pass: the lines of every cell, to place the rows on the pages.
    std::vector<PdfRowLines> lines(table.rows.size());
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        for (int c = 0; c < kPdfColumnCount; ++c) {
            const PdfCell& cell = table.rows[r][c];
            const auto layout = layoutText(cell.text, cell.font, textWidth(c), &writer);
            lines[r][c].reserve(std::size_t(layout->lineCount()));
            for (int i = 0; i < layout->lineCount(); ++i) lines[r][c].push_back(layout->lineAt(i).height());
        }
    }
    const auto slices = paginatePdfTable(lines, kPadding, top, bottom);
    const int pageCount = slices.empty() ? 1 : slices.back().page + 1;
    const QString dateText = date.toString(QStringLiteral("yyyy/MM/dd"));

    // Second pass: each page's rows, then its footer. Every line is drawn through the text map,
    // which makes the document's text that of the cells.
    PdfTextMap textMap;
    QPainter painter;
    if (!painter.begin(&writer)) throw std::runtime_error("Cannot start the PDF document");
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QPen border(Qt::black, kBorder, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    auto footer = [&](int pageIndex) {
        const PdfCell cell =
            fonts.myText(QStringLiteral("%1/%2 - Kelvaro - %3").arg(pageIndex + 1).arg(pageCount).arg(dateText));
        const auto layout = layoutText(cell.text, cell.font, page.width() - 2 * kPadding, &writer);
        for (int i = 0; i < layout->lineCount(); ++i)
            textMap.draw(painter, layout->lineAt(i), cell.text, QPointF(kPadding, bottom + kPadding));
    };
    int currentPage = 0;
    for (const PdfRowSlice& slice : slices) {
        while (currentPage < slice.page) {
            footer(currentPage++);
            if (!writer.newPage()) throw std::runtime_error("Cannot add a page to the PDF document");
        }
        for (int c = 0; c < kPdfColumnCount; ++c) {
            const double left = kBorder / 2 + lefts[c];
            painter.setPen(border);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(left, slice.top, widths[c], slice.height));
            if (slice.lineCount[c] == 0) continue;
            const PdfCell& cell = table.rows[slice.row][c];
            const auto layout = layoutText(cell.text, cell.font, textWidth(c), &writer);
            const double firstY = layout->lineAt(slice.firstLine[c]).y();
            const QPointF origin(left + kBorder / 2 + kPadding, slice.top + kPadding - firstY);
            painter.setPen(Qt::black);
            for (int i = slice.firstLine[c]; i < slice.firstLine[c] + slice.lineCount[c]; ++i)
                textMap.draw(painter, layout->lineAt(i), cell.text, origin);
        }
    }
    footer(currentPage);
    if (!painter.end()) throw std::runtime_error("Cannot finish the PDF document");
    return textMap.applyTo(bytes);
}

}  // namespace kelvaro
