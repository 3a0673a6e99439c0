// What every reader gives up to the limits of one import, and a file that gives nothing to import.
#include "business_logic/services/csv/import_file_parse.h"

#include "foundation/exceptions/export_exceptions.h"
#include "support/xlsx_workbook_writer.h"

#include <gtest/gtest.h>

#include <functional>

namespace kelvaro {
namespace {

using namespace kelvaro::testing;

// A file of the kind holding n entries, and rows that give none around them: only entries count.
struct Format {
    const char* label;
    ImportType type;
    // Builds the bytes of a file that gives exactly the asked number of entries.
    std::function<QByteArray(int)> file;
};

const Format kFormats[] = {
    {"csv", ImportType::csv,
     [](int n) {
         // The row of empty cells and each "Name alone" row give no entry. For n = 3 the file has
         // seven data rows but three entries, so a limit applied to rows would refuse it.
         QByteArray csv = "name,password\n,\n";
         for (int i = 0; i < n; ++i) csv += "Door " + QByteArray::number(i) + ",1234\nName alone,\n";
         return csv;
     }},
    {"keepass", ImportType::keepass,
     [](int n) {
         QByteArray xml = "<KeePassFile><Root><Group><Name>G</Name>";
         for (int i = 0; i < n; ++i)
             xml += "<Entry><String><Key>Title</Key><Value>Door " + QByteArray::number(i) + "</Value></String></Entry>";
         return xml + "</Group></Root></KeePassFile>";
     }},
    {"json", ImportType::json,
     [](int n) {
         QByteArray json = "[";
         for (int i = 0; i < n; ++i) json += QByteArray(i ? "," : "") + R"({"name":"Door","password":"1234"})";
         // The comma goes before each object but the first, so n = 0 gives "[]".
         return json + "]";
     }},
    {"xlsx", ImportType::xlsx,
     [](int n) {
         // The header uses shared strings and the data cells inline strings and numbers, so more
         // than one kind of cell is read. An empty row and an empty second sheet add no entries.
         XlsxSheet sheet{"Sheet", {{shared("name"), shared("password")}, {}}};
         for (int i = 0; i < n; ++i) {
             sheet.rows.push_back({inlineText(QStringLiteral("Door %1").arg(i)), number("1234")});
             sheet.rows.push_back({inlineText(QStringLiteral("Name alone"))});
         }
         return xlsxWorkbook({sheet, XlsxSheet{"Empty", {}}});
     }},
};

TEST(ParseImportFile, EveryReaderStopsPastTheEntryLimit) {
    const ImportLimits limits{.maxEntries = 3};
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.label);
        // The limit is inclusive: three entries pass with maxEntries at 3, and the fourth makes
        // the reader throw.
        EXPECT_EQ(parseImportFile(format.file(3), format.type, limits).size(), 3u);
        try {
            parseImportFile(format.file(4), format.type, limits);
            ADD_FAILURE() << "no failure";
        } catch (const TooManyImportEntriesException& e) {
            EXPECT_EQ(e.limit, 3);
        }
    }
}

// A file that reads but gives no account or code is not a successful import of nothing.
TEST(ParseImportFile, AFileThatGivesNoEntryIsRefusedAsSuch) {
    // The pairs hold pointers into kFormats and to the two local Format objects below, which
    // therefore have to live until the last loop ends.
    std::vector<std::pair<const Format*, QByteArray>> files;
    for (const Format& format : kFormats) files.emplace_back(&format, format.file(0));
    // Its file function stays empty and is not called, since the bytes are given directly.
    const Format json{"empty json", ImportType::json, {}};
    files.emplace_back(&json, QByteArray());
    const Format keepass{"keepass without root", ImportType::keepass, {}};
    files.emplace_back(&keepass, "<KeePassFile><Meta/></KeePassFile>");
    for (const auto& [format, bytes] : files) {
        SCOPED_TRACE(format->label);
        try {
            parseImportFile(bytes, format->type);
            ADD_FAILURE() << "no failure";
        } catch (const ImportFileRefusedException& e) {
            // The problem must be noEntry and not damaged: these files read without error, the
            // zero-byte JSON included.
            EXPECT_EQ(e.problem, ImportFileProblem::noEntry);
        }
    }
}

}  // namespace
}  // namespace kelvaro
