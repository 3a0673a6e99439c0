// The workbook reader on workbooks the test writes: sheets in order, shared and inline strings,
// the header as written, and the archives it refuses.
#include "business_logic/services/csv/xlsx_parse.h"
#include "business_logic/services/csv/import_errors.h"
#include "support/xlsx_workbook_writer.h"

#include "support/parsed_rows_text.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace kelvaro::testing;
using Account = CSVParseResultInternetAccount;
using Code = CSVParseResultSecureCode;

TEST(ParseXlsx, ReadsEverySheetInOrderWithItsOwnHeader) {
    const QByteArray workbook = xlsxWorkbook({
        {"Accounts",
         {
             {shared("name"), shared("url"), shared("username"), shared("password"), shared("folder"), shared("Name")},
             {shared("Mail"), inlineText("https://mail.example\nhttps://webmail.example"), shared("me"),
              inlineText(" spaced pw "), shared("Work/Mail"), shared("ignored")},
             {},
             {number("42"), empty(), empty(), number("1234"), empty(), empty()},
         }},
        {"Empty", {}},
        {"Codes",
         {
             {inlineText("title"), number("7"), inlineText("pwd"), inlineText("comments")},
             {inlineText("Door"), inlineText("not a column"), number("0.5"), boolean(true)},
             {inlineText("Safe"), empty(), empty(), inlineText("left, then right")},
         }},
    });
    EXPECT_EQ(
        rowsText(parseXlsx(workbook)),
        rowsText({
            Account{
                "Work/Mail", "", "Mail", {"https://mail.example", "https://webmail.example"}, "me", " spaced pw ", ""},
            // A number is its stored digits; the "Name" column is not "name".
            Code{"", "", "42", "1234"},
            Code{"", "TRUE", "Door", "0.5"},
            Code{"", "left, then right", "Safe", "left, then right"},
        }));
}

TEST(ParseXlsx, AHeaderOfNonTextCellsNamesNoColumn) {
    const QByteArray workbook =
        xlsxWorkbook({{"Sheet", {{number("1"), boolean(false)}, {shared("Door"), shared("1234")}}}});
    EXPECT_TRUE(parseXlsx(workbook).empty());
}

// The archive with the part's inflated size, in its local header and in the directory, replaced.
QByteArray withDeclaredSize(QByteArray archive, const char* name, quint32 size) {
    const QByteArray part(name);
    const auto patch = [&](const QByteArray& signature, qsizetype sizeOffset, qsizetype nameOffset) {
        for (qsizetype at = archive.indexOf(signature); at >= 0; at = archive.indexOf(signature, at + 1)) {
            if (archive.mid(at + nameOffset, part.size()) != part) continue;
            for (int b = 0; b < 4; ++b) archive[at + sizeOffset + b] = char((size >> (8 * b)) & 0xFF);
        }
    };
    patch(QByteArray("PK\x03\x04", 4), 22, 30);
    patch(QByteArray("PK\x01\x02", 4), 24, 46);
    return archive;
}

TEST(ParseXlsx, RefusesWhatIsNotASoundWorkbook) {
    auto parts = xlsxParts({{"Sheet", {{shared("name")}, {shared("Door")}}}});
    auto withoutPart = [parts](const char* name) {
        auto copy = parts;
        std::erase_if(copy, [name](const ZipPart& p) { return p.name == QLatin1String(name); });
        return zipArchive(copy);
    };
    auto replaced = [parts](const char* name, QByteArray bytes) {
        auto copy = parts;
        for (auto& p : copy)
            if (p.name == QLatin1String(name)) p.bytes = bytes;
        return zipArchive(copy);
    };
    struct Case {
        const char* label;
        QByteArray bytes;
        ImportFileProblem problem;
    };
    const Case cases[] = {
        {"not an archive", QByteArray("name,password\nDoor,1234\n"), ImportFileProblem::notAWorkbook},
        {"an archive of something else", withoutPart("xl/workbook.xml"), ImportFileProblem::notAWorkbook},
        {"no sheet part", withoutPart("xl/worksheets/sheet1.xml"), ImportFileProblem::damaged},
        {"a sheet that is not XML", replaced("xl/worksheets/sheet1.xml", "<worksheet><sheetData><row>"),
         ImportFileProblem::damaged},
        {"a string the workbook lacks",
         replaced("xl/worksheets/sheet1.xml",
                  "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>9</v></c></row></sheetData></worksheet>"),
         ImportFileProblem::damaged},
        {"a column past the widest sheet",
         replaced("xl/worksheets/sheet1.xml",
                  "<worksheet><sheetData><row r=\"1\"><c r=\"ZZZZ1\"><v>1</v></c></row></sheetData></worksheet>"),
         ImportFileProblem::damaged},
        // No spreadsheet writes one; its declarations would decide what the cells say.
        {"a part that declares a document type",
         replaced("xl/sharedStrings.xml",
                  "<!DOCTYPE sst [<!ENTITY n \"name\">]><sst><si><t>&n;</t></si><si><t>Door</t></si></sst>"),
         ImportFileProblem::damaged},
        {"two sheets that are one part", workbookListingOneSheet(2), ImportFileProblem::damaged},
        // The archive's directory says how far a part inflates: one that goes on is cut there.
        {"a part longer than the archive says", withDeclaredSize(zipArchive(parts), "xl/worksheets/sheet1.xml", 40),
         ImportFileProblem::damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            parseXlsx(c.bytes);
            ADD_FAILURE() << "no failure";
        } catch (const ImportFileRefusedException& e) {
            EXPECT_EQ(e.problem, c.problem);
        }
    }
}

// A value over the longest one is cut where it is read, to one character past the limit (its row
// is then left out by the import, as any too long); every value handed on counts against the
// workbook's text, each use of a shared string again, header included: past it the file is
// refused before the rows are classified.
TEST(ParseXlsx, LongValuesAreCutWhereReadAndEveryUseCountsAgainstTheText) {
    const ImportLimits limits{.maxValueLength = 8, .maxRepeatedText = 100};
    const QString longText = QStringLiteral("https://") + QString(40, QLatin1Char('a'));
    const QString cut = longText.left(9);
    // 15 characters of header, 26 a row.
    const auto workbook = [&](int rows) {
        XlsxSheet sheet{"Sheet", {{shared("name"), shared("url"), inlineText("username")}}};
        for (int i = 0; i < rows; ++i)
            sheet.rows.push_back({shared(longText), inlineText(longText), shared("exactly8")});
        return xlsxWorkbook({sheet});
    };

    const Account row{"", "", cut, {cut}, "exactly8", "", ""};
    EXPECT_EQ(rowsText(parseXlsx(workbook(3), limits)), rowsText({row, row, row}));
    // A text of escaped characters is cut once they are read: it stays one character too long.
    const QString escapes = QStringLiteral("_x0041_").repeated(40);
    EXPECT_EQ(
        rowsText(parseXlsx(
            xlsxWorkbook({{"Sheet", {{shared("name"), shared("username")}, {shared(escapes), inlineText(escapes)}}}}),
            limits)),
        rowsText({Account{"", "", "AAAAAAAAA", {}, "AAAAAAAAA", "", ""}}));
    try {
        parseXlsx(workbook(4), limits);
        ADD_FAILURE() << "no failure";
    } catch (const ImportFileRefusedException& e) {
        EXPECT_EQ(e.problem, ImportFileProblem::tooLarge);
        EXPECT_EQ(e.message(), QStringLiteral("the cells of the workbook give more than 100 characters of text, each "
                                              "use of a shared string counted"));
    }
}

// A sheet of the given inflated size, blanks after its opening, written by the archive as it goes.
std::function<QByteArray()> blankSheet(std::int64_t size) {
    auto written = std::make_shared<std::int64_t>(0);
    return [written, size]() -> QByteArray {
        if (*written == 0) {
            *written = 1;
            return "<worksheet><sheetData>";
        }
        if (*written > size) return {};
        if (*written == size) {
            ++*written;
            return "</sheetData></worksheet>";
        }
        const QByteArray blanks(int(std::min<std::int64_t>(1 << 20, size - *written)), ' ');
        *written += blanks.size();
        return blanks;
    };
}

// Sheets each under the cap of a part, but far past the workbook's together: the reading stops
// when the total is reached, without inflating the rest.
TEST(ParseXlsx, RefusesSheetsThatInflatePastTheWorkbookCapTogether) {
    std::vector<XlsxSheet> sheets;
    for (int i = 0; i < 3; ++i) sheets.push_back({"Sheet" + QString::number(i + 1), {{shared("name")}}});
    auto parts = xlsxParts(sheets);
    int blanked = 0;
    for (auto& part : parts) {
        if (!part.name.startsWith(QLatin1String("xl/worksheets/sheet"))) continue;
        part.bytes.clear();
        part.chunks = blankSheet(kMaxWorkbookSize / 2 - (1 << 20));
        ++blanked;
    }
    ASSERT_EQ(blanked, 3);
    try {
        parseXlsx(zipArchive(parts));
        ADD_FAILURE() << "no failure";
    } catch (const ImportFileRefusedException& e) {
        EXPECT_EQ(e.problem, ImportFileProblem::tooLarge);
        EXPECT_EQ(e.message(), "the workbook's parts inflate past 128 MB together: the workbook is refused");
    }
}

// A sheet of a few megabytes that inflates far past the cap is refused once the cap is reached,
// without inflating the rest.
TEST(ParseXlsx, RefusesAnArchiveThatInflatesPastTheCap) {
    auto parts = xlsxParts({{"Sheet", {{shared("name")}}}});
    std::int64_t written = 0;
    constexpr std::int64_t total = 2 * kMaxWorkbookPartSize;
    for (auto& part : parts) {
        if (part.name != QLatin1String("xl/worksheets/sheet1.xml")) continue;
        part.bytes.clear();
        part.chunks = [&written]() -> QByteArray {
            if (written == 0) {
                written = 1;
                return "<worksheet><sheetData>";
            }
            if (written >= total) return {};
            const QByteArray blanks(1 << 20, ' ');
            written += blanks.size();
            return blanks;
        };
    }
    const QByteArray bomb = zipArchive(parts);
    ASSERT_LT(bomb.size(), total / 100);
    try {
        parseXlsx(bomb);
        ADD_FAILURE() << "no failure";
    } catch (const ImportFileRefusedException& e) {
        EXPECT_EQ(e.problem, ImportFileProblem::tooLarge);
        EXPECT_EQ(e.message(), "workbook part xl/worksheets/sheet1.xml inflates past 64 MB: the workbook is refused");
    }
}

}  // namespace
}  // namespace kelvaro
