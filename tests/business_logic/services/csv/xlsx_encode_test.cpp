// The export's workbook, read by openpyxl and by our own reader.
#include "business_logic/services/csv/xlsx_encode.h"
#include "business_logic/services/csv/xlsx_parse.h"
#include "foundation/exceptions/export_exceptions.h"
#include "support/outside_readers.h"
#include "support/temp_dir.h"

#include <boost/json.hpp>

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// The sheet names, then per row its values ("" for an empty cell), whether each cell is bold and
// wraps its text, then the widths of the columns A to G (0 when not set).
constexpr const char* kReadWorkbook = R"(import json,sys,openpyxl
wb=openpyxl.load_workbook(sys.argv[1])
ws=wb.worksheets[0]
rows=[[["" if c.value is None else str(c.value),bool(c.font.b),bool(c.alignment.wrap_text)] for c in r] for r in ws.iter_rows()]
widths=[ws.column_dimensions[l].width if l in ws.column_dimensions else 0 for l in "ABCDEFG"]
print(json.dumps({"sheets":wb.sheetnames,"rows":rows,"widths":widths}))
)";

boost::json::object readWorkbook(const QByteArray& bytes) {
    TempDir dir;
    const QString path = dir.file("export.xlsx");
    writeForReader(path, bytes);
    return boost::json::parse(runPython(kReadWorkbook, path).toStdString()).as_object();
}

QString text(const boost::json::value& v) {
    return QString::fromStdString(std::string(v.as_string()));
}

}  // namespace

TEST(ExportXlsx, OneSheetWithABoldHeaderAndOneWrappedRowPerEntry) {
    const std::vector<ExportStructure> entries = {
        ExportStructure{.name = "Mail",
                        .urls = {"https://mail.test/login", "https://b.test"},
                        .username = "me@x.test",
                        .password = "=1+1",
                        .note = "line1\nline2 is the longest line here",
                        .folder = "Perso/Work",
                        .totp = "otpauth://totp/?secret=JBSWY3DP"},
        ExportStructure{.name = "Code été 🔑 مرحبا 你好", .password = "007"},
    };
    const auto book = readWorkbook(generateXlsx(entries));
    EXPECT_EQ(boost::json::serialize(book.at("sheets")), R"(["Kelvaro"])");

    const auto& rows = book.at("rows").as_array();
    ASSERT_EQ(rows.size(), 3u);
    const QStringList header = {"folder", "name", "username", "password", "urls", "note", "totp"};
    const std::vector<QStringList> values = {
        header,
        {"Perso/Work", "Mail", "me@x.test", "=1+1", "https://mail.test/login\nhttps://b.test",
         "line1\nline2 is the longest line here", "otpauth://totp/?secret=JBSWY3DP"},
        // Text cells: "007" keeps its zeros, "=1+1" is not a formula.
        {"", "Code été 🔑 مرحبا 你好", "", "007", "", "", ""},
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto& cells = rows[r].as_array();
        ASSERT_EQ(cells.size(), 7u);
        for (std::size_t c = 0; c < 7; ++c) {
            const auto& cell = cells[c].as_array();
            EXPECT_EQ(text(cell[0]), values[r][int(c)]) << r << "," << c;
            EXPECT_EQ(cell[1].as_bool(), r == 0) << "bold " << r << "," << c;
            // Folder to note wrap their text; the header and the totp keep the default style.
            EXPECT_EQ(cell[2].as_bool(), r > 0 && c < 6) << "wrap " << r << "," << c;
        }
    }
    // The six wrapped columns fit their longest line; the totp column keeps the default width.
    const auto& widths = book.at("widths").as_array();
    const int longest[6] = {10, 19, 9, 8, 23, 30};
    for (int c = 0; c < 6; ++c) EXPECT_GE(widths[c].to_number<double>(), longest[c]) << "column " << c;
    EXPECT_EQ(widths[6].to_number<double>(), 0);
}

TEST(ExportXlsx, AnEmptyVaultGivesTheHeaderAlone) {
    const auto book = readWorkbook(generateXlsx({}));
    EXPECT_EQ(book.at("rows").as_array().size(), 1u);
}

TEST(ExportXlsx, AValueLongerThanACellHoldsFailsNamingItsEntry) {
    const QString fits(kXlsxCellMaxLength, QChar('x'));
    std::vector<ExportStructure> entries = {ExportStructure{.name = "First", .note = fits},
                                            ExportStructure{.name = "Second", .note = fits + "y"}};
    try {
        generateXlsx(entries);
        FAIL() << "a cut cell would lose data";
    } catch (const ExportCellTooLongException& e) {
        EXPECT_EQ(e.entryName, "Second");
        EXPECT_EQ(e.entryNumber, 2);
        EXPECT_EQ(e.column, "note");
        EXPECT_EQ(e.length, kXlsxCellMaxLength + 1);
    }
    // URLs count joined, as the cell holds them.
    entries = {ExportStructure{.name = "Many", .urls = {QString(20000, 'a'), QString(20000, 'b')}}};
    EXPECT_THROW(generateXlsx(entries), ExportCellTooLongException);
    // At the limit, the whole value is written.
    const auto book = readWorkbook(generateXlsx({ExportStructure{.name = "First", .note = fits}}));
    EXPECT_EQ(text(book.at("rows").as_array()[1].as_array()[5].as_array()[0]), fits);
}

TEST(ExportXlsx, TextThatLooksLikeAnEscapedCharacterReadsBackAsWritten) {
    // Workbook text writes "_xHHHH_" for a character XML cannot hold: a text of that shape must
    // not read back as the character.
    const QStringList values = {
        "_x0041_",       "_x000D_",       "_x000d_",          "_x005F_",          "a_x0041_b_x0042_c", "_x0041_x0042_",
        "__x0041__",     "_X0041_",       "_x004_",           "_x00411_",         "_xZZZZ_",           "_x",
        "ends with _x0", "pw\r_x000D_\r", "tab\there_x0009_", "_x0041_\n_x0042_",
    };
    std::vector<ExportStructure> entries;
    for (const QString& value : values)
        entries.push_back(ExportStructure{.name = value, .username = "u", .password = value, .note = value});
    const QByteArray workbook = generateXlsx(entries);

    // Our reader.
    const auto rows = parseXlsx(workbook);
    ASSERT_EQ(rows.size(), entries.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = std::get<CSVParseResultInternetAccount>(rows[i]);
        EXPECT_EQ(row.name, values[qsizetype(i)]);
        EXPECT_EQ(row.password, values[qsizetype(i)]);
        EXPECT_EQ(row.note, values[qsizetype(i)]);
    }
    // The names as a spreadsheet reads them: the escapes of the shared strings decoded in one pass.
    TempDir dir;
    const QString path = dir.file("export.xlsx");
    writeForReader(path, workbook);
    const auto names = boost::json::parse(runPython(R"(import json,re,sys,zipfile
import xml.etree.ElementTree as E
z=zipfile.ZipFile(sys.argv[1]); m='{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
d=lambda v:re.sub('_x([0-9A-Fa-f]{4})_',lambda g:chr(int(g.group(1),16)),v)
sst=[d(''.join(t.text or '' for t in si.iter(m+'t'))) for si in E.fromstring(z.read('xl/sharedStrings.xml'))]
cells=E.fromstring(z.read('xl/worksheets/sheet1.xml')).iter(m+'c')
print(json.dumps([sst[int(c.find(m+'v').text)] for c in cells if re.fullmatch('B[0-9]+',c.get('r')) and c.get('r')!='B1']))
)",
                                                    path)
                                              .toStdString())
                           .as_array();
    ASSERT_EQ(names.size(), entries.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(text(names[i]), values[qsizetype(i)]);
}
