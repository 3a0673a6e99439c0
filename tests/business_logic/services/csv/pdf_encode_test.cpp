// The export's PDF: its column widths, its pages, and what pdftotext and pdffonts read in it.
#include "business_logic/services/csv/pdf_encode.h"
#include "support/outside_readers.h"
#include "support/temp_dir.h"

#include <QLocale>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <numeric>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

const QDate kDate(2026, 12, 15);

using Rules = std::array<PdfColumnRule, kPdfColumnCount>;
constexpr auto I = PdfColumnRule::intrinsic;
constexpr auto F = PdfColumnRule::flexible;

// The document's text, one entry per page.
QStringList pagesOf(const QByteArray& pdf) {
    TempDir dir;
    const QString path = dir.file("export.pdf");
    writeForReader(path, pdf);
    QStringList pages = pdfText(path).split(QChar('\f'));
    pages.removeLast();  // after the last form feed
    return pages;
}

// To look at a document: KELVARO_EXPORT_PDF_DIR=<folder> keeps a copy there.
void keepCopy(const QByteArray& pdf, const QString& name) {
    const QString folder = qEnvironmentVariable("KELVARO_EXPORT_PDF_DIR");
    if (folder.isEmpty()) return;
    writeForReader(folder + "/" + name + "-" + QLocale().name() + ".pdf", pdf);
}

}  // namespace

TEST(MaxLineLengths, LongestContentOfEachColumnInCodePoints) {
    const std::vector<ExportStructure> entries = {
        ExportStructure{.name = "😀😀",
                        .urls = {"https://a.test", "https://longer.example.test"},
                        .password = QString(50, 'p'),
                        .note = "abc\n" + QString(20, 'n') + "\nxy",
                        .folder = "Dossier/Sous"},
        ExportStructure{.name = "a", .username = "user", .totp = "otpauth://totp/?secret=A"},
    };
    const MaxLineLengths lengths = MaxLineLengths::from(entries);
    EXPECT_EQ(lengths.lengths, (std::array<qsizetype, 7>{12, 2, 4, 50, 27, 20, 24}));
    EXPECT_EQ(MaxLineLengths::from({}).lengths, (std::array<qsizetype, 7>{}));
}

TEST(MaxLineLengths, PasswordsUpTo50AndOtherColumnsUpTo30AreSizedToTheirContent) {
    const struct {
        std::array<qsizetype, 7> lengths;
        Rules rules;
    } cases[] = {
        {{30, 30, 30, 50, 30, 30, 30}, {I, I, I, I, I, I, I}},
        {{31, 0, 0, 51, 0, 31, 0}, {F, I, I, F, I, F, I}},
        {{0, 31, 31, 49, 31, 0, 31}, {I, F, F, I, F, I, F}},
    };
    for (const auto& c : cases) EXPECT_EQ(MaxLineLengths{c.lengths}.toColumnWidths(), c.rules);
}

TEST(PdfUrls, TheTableShowsTheOriginOfEachAddress) {
    const struct {
        const char* url;
        const char* shown;
    } cases[] = {
        {"https://mail.test/login?token=s3cret#f", "https://mail.test"},
        {"https://mail.test:8443/a", "https://mail.test:8443"},
        {"https://mail.test:443/a", "https://mail.test"},
        {"http://user:pw@host.test/p", "http://host.test"},
        {"https://[::1]:8080/x", "https://[::1]:8080"},
        // Characters a strict parse refuses in the path or query still leave only the origin.
        {"https://mail.test/a b?q={s3cret}", "https://mail.test"},
        {"https://mail.test:8443/%zz?t=1", "https://mail.test:8443"},
        // Without a scheme and a host there is no origin: the text is shown as typed.
        {"example.com/login", "example.com/login"},
        {"not a url", "not a url"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(pdfUrlOrigin(c.url), c.shown) << c.url;
}

TEST(PdfColumns, FlexibleColumnsShareWhatTheOthersLeaveAndOverWideOnesShrink) {
    const std::array<double, 7> content = {100, 50, 50, 200, 0, 0, 100};
    const struct {
        const char* what;
        Rules rules;
        double page;
        std::array<double, 7> widths;
    } cases[] = {
        {"all sized to content", {I, I, I, I, I, I, I}, 800, {100, 50, 50, 200, 0, 0, 100}},
        {"two share the rest", {I, I, I, I, F, F, I}, 800, {100, 50, 50, 200, 150, 150, 100}},
        {"too wide for the flexible minimum", {I, I, I, I, F, F, I}, 500, {80, 40, 40, 160, 50, 50, 80}},
        {"too wide for the page", {I, I, I, I, I, I, I}, 250, {50, 25, 25, 100, 0, 0, 50}},
    };
    for (const auto& c : cases) {
        const auto widths = pdfColumnWidths(c.rules, content, c.page, 50);
        for (int i = 0; i < 7; ++i) EXPECT_DOUBLE_EQ(widths[i], c.widths[i]) << c.what << ", column " << i;
    }
}

TEST(PdfPages, RowsMoveToTheNextPageAndATallRowSplitsBetweenLines) {
    auto row = [](std::vector<int> linesPerCell) {
        PdfRowLines r;
        for (int c = 0; c < kPdfColumnCount; ++c)
            r[c].assign(std::size_t(c < int(linesPerCell.size()) ? linesPerCell[c] : 1), 10.0);
        return r;
    };
    // A page holds 100 from top to bottom; a one-line row is 20 with its padding.
    const std::vector<PdfRowLines> rows = {row({1}), row({3}), row({1}), row({25, 3}), row({1})};
    const auto slices = paginatePdfTable(rows, 5, 0, 100);

    const std::vector<PdfRowSlice> expected = {
        {0, 0, 0, 20, {}, {1, 1, 1, 1, 1, 1, 1}},
        {1, 0, 20, 40, {}, {3, 1, 1, 1, 1, 1, 1}},
        {2, 0, 60, 20, {}, {1, 1, 1, 1, 1, 1, 1}},
        // 25 lines: what the page has left, then whole pages, then the rest.
        {3, 0, 80, 20, {}, {1, 1, 1, 1, 1, 1, 1}},
        {3, 1, 0, 100, {1, 1, 1, 1, 1, 1, 1}, {9, 2, 0, 0, 0, 0, 0}},
        {3, 2, 0, 100, {10, 3, 1, 1, 1, 1, 1}, {9, 0, 0, 0, 0, 0, 0}},
        {3, 3, 0, 70, {19, 3, 1, 1, 1, 1, 1}, {6, 0, 0, 0, 0, 0, 0}},
        {4, 3, 70, 20, {}, {1, 1, 1, 1, 1, 1, 1}},
    };
    EXPECT_EQ(slices, expected);
    EXPECT_TRUE(paginatePdfTable({}, 5, 0, 100).empty());
}

TEST(PdfExport, AnEmptyListGivesOnePageWithTheHeaderAndTheFooter) {
    const QStringList pages = pagesOf(generatePdf({}, kDate));
    ASSERT_EQ(pages.size(), 1);
    for (const char* header : {"Folder", "Name", "Username", "Password", "Urls", "Note", "Totp"})
        EXPECT_TRUE(pages[0].contains(header)) << header;
    EXPECT_TRUE(pages[0].contains("1/1 - Kelvaro - 2026/12/15"));
}

TEST(PdfExport, AThousandEntriesFillAsManyPagesAsNeededEachWithItsFooter) {
    std::vector<ExportStructure> entries;
    for (int i = 0; i < 1000; ++i) {
        const QString n = QString::number(i).rightJustified(4, '0');
        static const QString scripts[] = {"Entry", "Crème brûlée 🔑", "你好世界", "Ελληνικά", "Кириллица"};
        entries.push_back(ExportStructure{.name = scripts[i % 5] + " " + n,
                                          .urls = {"https://site" + n + ".test/path?session=" + n},
                                          .username = "user" + n + "@mail.test",
                                          .password = "pw-" + n + "-Zx!",
                                          .note = i % 10 == 0 ? "note " + n + "\nsecond line " + n : QString(),
                                          .folder = "Folder " + QString::number(i / 100),
                                          .totp = i % 7 == 0 ? "otpauth://totp/?secret=SECRET" + n : QString()});
    }
    const QByteArray pdf = generatePdf(entries, kDate);
    keepCopy(pdf, "export-1000");
    const QStringList pages = pagesOf(pdf);
    ASSERT_GT(pages.size(), 10);
    const QString all = pages.join('\n');
    for (const auto& e : entries) {
        // pdftotext reads the runs of another font (the emoji) apart from their line.
        for (const QString& word : pdfWordsOf(e.name)) ASSERT_TRUE(all.contains(word)) << e.name.toStdString();
        ASSERT_TRUE(all.contains(e.username)) << e.name.toStdString();
        ASSERT_TRUE(all.contains(e.password)) << e.name.toStdString();
        ASSERT_TRUE(all.contains(e.urls[0].section('/', 0, 2))) << e.name.toStdString();
        if (!e.totp.isEmpty()) {
            ASSERT_TRUE(all.contains(e.totp)) << e.name.toStdString();
        }
        if (!e.note.isEmpty()) {
            ASSERT_TRUE(all.contains(e.note.section('\n', 1))) << e.name.toStdString();
        }
    }
    // Only the origins of the addresses are printed.
    EXPECT_FALSE(all.contains("session="));
    const QString total = QString::number(pages.size());
    for (int p = 0; p < pages.size(); ++p)
        EXPECT_TRUE(pages[p].contains(QString::number(p + 1) + "/" + total + " - Kelvaro - 2026/12/15")) << p;
    // The header row is on the first page only.
    EXPECT_TRUE(pages.first().contains("Username"));
    EXPECT_FALSE(pages.last().contains("Username"));
}

TEST(PdfExport, EveryScriptPrintsInEmbeddedNotoFonts) {
    const std::vector<ExportStructure> entries = {
        ExportStructure{.name = "Crème brûlée ÆØÅ ß", .username = "ŁódźŻółć", .password = "ñÉ€"},
        ExportStructure{.name = "你好世界 こんにちは 안녕하세요", .note = "中文备注"},
        ExportStructure{.name = "مرحبا بالعالم", .username = "שלום עולם"},
        ExportStructure{.name = "Ελληνικά Кириллица", .password = "Ωμέγα"},
        ExportStructure{.name = "Keys 🔑 and ✓ ★"},
    };
    const QByteArray pdf = generatePdf(entries, kDate);
    keepCopy(pdf, "export-scripts");
    TempDir dir;
    const QString path = dir.file("scripts.pdf");
    writeForReader(path, pdf);
    const QString text = pdfText(path);
    for (const auto& e : entries) {
        for (const QString& field : {e.name, e.username, e.password, e.note}) {
            for (const QString& word : pdfWordsOf(field)) EXPECT_TRUE(text.contains(word)) << word.toStdString();
        }
    }
    // Every font is embedded with its Unicode map (no reader falls back to its own): Noto's, and
    // a font with outlines for emoji.
    const QString fonts = QString::fromUtf8(runOutsideReader("pdffonts", {path}));
    QStringList names;
    for (const QString& line : fonts.split('\n', Qt::SkipEmptyParts).mid(2)) {
        EXPECT_TRUE(line.contains(QRegularExpression(R"(\byes\s+(yes|no)\s+yes\s)"))) << line.toStdString();
        names << line.section(' ', 0, 0);
    }
    names.sort();
    EXPECT_EQ(names,
              QStringList({"NotoSans-Bold", "NotoSans-Regular", "NotoSansArabic-Regular", "NotoSansCJKsc-Regular",
                           "NotoSansHebrew-Regular", "NotoSansMono-Regular", "Symbola"}));
}

TEST(PdfExport, TheTextReadBackIsTheCellsTextInEveryScript) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed (scripts/install-deps installs it)";
    // What readers give back must be these very characters: not the ligatures, CJK radicals or
    // Arabic presentation forms that share their glyphs, and the emoji too. (Vowel marks above
    // and below Arabic letters are left out: readers set them apart from their letters.)
    const QStringList texts = {
        "coffre fort",
        "Efficace, affluent, fjord, flûte, office",
        "Élève à l’œuvre : ça déçoit !",
        "Съешь же ещё этих мягких булок",
        "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία",
        "行 文 户 用 中文备注 日本語",
        "こんにちは 안녕하세요",
        "السلام عليكم",
        "مرحبا بالعالم",
        "שלום עולם",
        "Keys 🔑 and 🎉 ✓ ★",
        "🚪🔒",
    };
    // Texts whose glyphs alone cannot say what they stand for: a vowel sign drawn before its
    // consonant, conjuncts, a ligature written as one character beside the same letters apart,
    // joiners and selectors that draw nothing.
    const QStringList shapedTexts = {
        "हिंदी", "मित्र त्र क्षत्रिय", "ﬁ", "fish", "👨‍👩‍👧 family", "❤️ love",
    };
    std::vector<ExportStructure> entries;
    for (const QString& text : texts + shapedTexts)
        entries.push_back(ExportStructure{.name = text, .username = text, .password = text, .note = text});
    const QByteArray pdf = generatePdf(entries, kDate);
    keepCopy(pdf, "export-text");
    TempDir dir;
    const QString path = dir.file("text.pdf");
    writeForReader(path, pdf);

    // pdftotext gives each cell a line; Qt's reader gives each row one.
    const QStringList lines = pdfText(path).split('\n');
    QPdfDocument document;
    ASSERT_EQ(document.load(path), QPdfDocument::Error::None);
    const QString qtText = document.getAllText(0).text();
    for (const QString& text : texts) {
        // The name, the login, the password (in another font) and the note.
        EXPECT_EQ(lines.count(text), 4) << "pdftotext: " << text.toStdString();
        EXPECT_EQ(qtText.count(text), 4) << "QtPdf: " << text.toStdString();
    }
    for (const QString& text : shapedTexts) EXPECT_EQ(lines.count(text), 4) << "pdftotext: " << text.toStdString();
}

TEST(PdfExport, ARowTallerThanAPageSplitsAcrossPagesLosingNoLine) {
    QStringList noteLines;
    for (int i = 1; i <= 200; ++i) noteLines << "line " + QString::number(i).rightJustified(3, '0');
    const std::vector<ExportStructure> entries = {ExportStructure{.name = "Before"},
                                                  ExportStructure{.name = "Tall", .note = noteLines.join('\n')},
                                                  ExportStructure{.name = "After"}};
    const QStringList pages = pagesOf(generatePdf(entries, kDate));
    ASSERT_GE(pages.size(), 3);
    const QString all = pages.join('\n');
    int previous = -1;
    for (const QString& line : noteLines) {
        const int at = int(all.indexOf(line));
        ASSERT_GT(at, previous) << line.toStdString();
        previous = at;
    }
    EXPECT_TRUE(pages.last().contains("After"));
}
