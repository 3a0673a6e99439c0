// The export's entries: their order, and the JSON and CSV files made of them, checked byte for
// byte and read back by Python's json and csv modules.
#include "business_logic/services/csv/export_structure.h"
#include "business_logic/services/csv/csv_encode.h"
#include "support/outside_readers.h"
#include "support/temp_dir.h"

#include <boost/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// Fills only the four fields that the sort looks at; the parameters stand in the order of the sort
// keys, and the initialisers in the order the struct declares its members.
ExportStructure entry(QString folder, QString name, QString username, QString id) {
    return ExportStructure{.name = std::move(name),
                           .username = std::move(username),
                           .folder = std::move(folder),
                           .elementId = std::move(id)};
}

// An account with two addresses, a note of two lines and a secret; a secure code.
std::vector<ExportStructure> twoEntries() {
    // The values are chosen for what the writers must escape: a quote and a backslash in the
    // password, a line break in the note, and characters outside ASCII in the second name. The
    // second entry leaves most fields unset to show how empty ones are written.
    return {ExportStructure{.name = "Mail",
                            .urls = {"https://mail.test/login?x=1", "https://b.test"},
                            .username = "me@x.test",
                            .password = "p\"w\\1",
                            .note = "line1\nline2",
                            .folder = "Perso/Work",
                            .totp = "otpauth://totp/?secret=JBSWY3DP",
                            .elementId = "1_4"},
            ExportStructure{.name = "Code été 🔑", .password = "1234", .elementId = "1_5"}};
}

// Joins the sort keys with their case unchanged, so entries that the sort treats as equal, such as
// "a|x|U" and "a|X|u", can still be told apart.
QStringList namesOf(const std::vector<ExportStructure>& entries) {
    QStringList names;
    for (const auto& e : entries) names << e.folder + "|" + e.name + "|" + e.username + "|" + e.elementId;
    return names;
}

}  // namespace

// Each key decides only when the ones before it are equal without regard to case. "A|y" follows
// "a|X" because the folders tie and x comes before y. As texts, the id "10" comes before "9".
TEST(ExportStructure, EntriesSortByFolderNameAndLoginIgnoringCaseThenById) {
    const std::vector<ExportStructure> given = {
        entry("b", "x", "", "1"),     entry("A", "y", "", "2"),   entry("a", "X", "u", "9"),
        entry("a", "x", "U", "10"),   entry("", "zz", "", "3"),   entry("c", "été", "", "4"),
        entry("c", "zèbre", "", "5"), entry("a/b", "a", "", "6"), entry("a b", "a", "", "7"),
    };
    const QStringList expected = {
        "|zz||3",
        // Equal on every key: the element ids decide, as texts.
        "a|x|U|10",
        "a|X|u|9",
        "A|y||2",
        // " " < "/" in code units.
        "a b|a||7",
        "a/b|a||6",
        "b|x||1",
        // Code units, not a language's collation: "z" (0x7A) comes before "é" (0xE9).
        "c|zèbre||5",
        "c|été||4",
    };
    // Whatever order the vault lists them in.
    std::mt19937 random(7);
    // The id as last key makes the order total, so each shuffle must end in the same list. Without
    // it, the two entries that tie on folder, name and login could come out either way round. The
    // sort works in place, hence a fresh copy for each round.
    for (int round = 0; round < 5; ++round) {
        auto entries = given;
        std::shuffle(entries.begin(), entries.end(), random);
        sortExportEntries(entries);
        EXPECT_EQ(namesOf(entries), expected) << "round " << round;
    }
}

// Month and day are padded to two digits. Each format's name reads back to the same format, but
// the match is case-sensitive, so "XLSX" gives no format.
TEST(ExportStructure, FileNamesCarryTheDateAndTheFormat) {
    EXPECT_EQ(exportFileName(ExportFormat::xlsx, QDate(2026, 3, 5)), "Kelvaro-export-2026-03-05.xlsx");
    for (const auto format : {ExportFormat::csv, ExportFormat::xlsx, ExportFormat::pdf, ExportFormat::json})
        EXPECT_EQ(exportFormatFromName(exportFormatName(format)), format);
    EXPECT_EQ(exportFormatFromName("XLSX"), std::nullopt);
}

// The keys follow the file format's order, which starts with the folder, not the order of the
// struct's members. Empty values are written as "" or [] instead of being left out, the element id
// is not exported, and characters outside ASCII stand as plain UTF-8.
TEST(ExportJson, IsCompactUtf8WithEveryKeyInOrder) {
    const QByteArray expected =
        R"([{"folder":"Perso/Work","name":"Mail","username":"me@x.test","password":"p\"w\\1",)"
        R"("urls":["https://mail.test/login?x=1","https://b.test"],"note":"line1\nline2",)"
        R"("totp":"otpauth://totp/?secret=JBSWY3DP"},)"
        R"({"folder":"","name":"Code été 🔑","username":"","password":"1234","urls":[],"note":"","totp":""}])";
    EXPECT_EQ(ExportStructure::toJson(twoEntries()), expected);
    EXPECT_EQ(ExportStructure::toJson({}), "[]");
}

// The added entry holds control characters, a line separator, right-to-left text, an empty address
// and a long note. Python's parser is independent of the program's own reader, so an escaping
// mistake shared by writer and reader would still show.
TEST(ExportJson, PythonReadsBackEveryValue) {
    std::vector<ExportStructure> entries = twoEntries();
    entries.push_back(ExportStructure{.name = "مرحبا 你好 \t\x01",
                                      .urls = {"", "https://x.test/\u2028"},
                                      .username = "“quotes” & </script>",
                                      .password = "\\\"\b\f\x7f",
                                      .note = QString(5000, QChar('n')) + "\r\n",
                                      .folder = "A\\B/C"});
    TempDir dir;
    const QString path = dir.file("export.json");
    writeForReader(path, ExportStructure::toJson(entries));
    // Python gives back exactly what it read, every non-ASCII character escaped.
    const auto read = boost::json::parse(
        runPython("import json,sys\n"
                  "rows=json.load(open(sys.argv[1],encoding='utf-8'))\n"
                  "print(json.dumps([[r['folder'],r['name'],r['username'],r['password'],r['urls'],r['note'],r['totp'],"
                  "list(r.keys())] for r in rows]))",
                  path)
            .toStdString());
    // A fatal check, because the loop below indexes the rows that Python returned.
    ASSERT_EQ(read.as_array().size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& row = read.as_array()[i].as_array();
        // The index k follows the list built in the Python script: 0 folder, 1 name, 2 username, 3
        // password, 5 note, 6 totp. Positions 4 and 7 hold arrays and are read separately.
        auto text = [&](int k) { return QString::fromStdString(std::string(row[k].as_string())); };
        const auto& e = entries[i];
        EXPECT_EQ(text(0), e.folder);
        EXPECT_EQ(text(1), e.name);
        EXPECT_EQ(text(2), e.username);
        EXPECT_EQ(text(3), e.password);
        QStringList urls;
        for (const auto& url : row[4].as_array()) urls << QString::fromStdString(std::string(url.as_string()));
        EXPECT_EQ(urls, e.urls);
        EXPECT_EQ(text(5), e.note);
        EXPECT_EQ(text(6), e.totp);
        // Python's dict keeps the keys in the order they were read, so this checks their order in
        // the file as well as their names.
        EXPECT_EQ(boost::json::serialize(row[7]), R"(["folder","name","username","password","urls","note","totp"])");
    }
}

TEST(ExportCsv, RowsAndQuotingByteForByte) {
    // The byte-order mark stands in a literal of its own because the "f" of "folder" is a hex
    // digit and would be taken into \xBF. The "url" column holds the first address and "urls"
    // holds them all, joined by " - ", which UrlsSeparators splits again. Only the password and
    // the note need quotes here, and the last row has no line end.
    const QByteArray expected =
        "\xEF\xBB\xBF"
        "folder,name,username,password,url,urls,note,totp\r\n"
        "Perso/Work,Mail,me@x.test,\"p\"\"w\\1\",https://mail.test/login?x=1,"
        "https://mail.test/login?x=1 - https://b.test,\"line1\nline2\",otpauth://totp/?secret=JBSWY3DP\r\n"
        ",Code été 🔑,,1234,,,,";
    EXPECT_EQ(encodeCSV(ExportStructure::toCsvRows(twoEntries())).toUtf8(), expected);
    // An empty vault: the byte-order mark and the header, no line end after it.
    EXPECT_EQ(encodeCSV(ExportStructure::toCsvRows({})).toUtf8(),
              "\xEF\xBB\xBF"
              "folder,name,username,password,url,urls,note,totp");
}

// Only the first character decides: =, +, -, @ or a quote gets a quote in front, while "a=b" and "
// =x" stay as they are. The guard is added before the CSV quoting, so "=1,2" becomes '=1,2 and is
// then wrapped in double quotes. A bare CR forces quoting; a semicolon or a tab does not.
TEST(ExportCsv, FieldsThatSpreadsheetsWouldRunAreWrittenAsText) {
    const struct {
        QString field;
        QString written;
    } cases[] = {
        {"=SUM(A1:A9)", "'=SUM(A1:A9)"},
        {"+33 6 12", "'+33 6 12"},
        {"-Zx9!", "'-Zx9!"},
        {"@cmd", "'@cmd"},
        // A leading quote is doubled, so a reader drops exactly one from any field.
        {"'kept", "''kept"},
        {"=1,2", "\"'=1,2\""},
        {"a=b", "a=b"},
        {"", ""},
        {" =x", " =x"},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"a\rb", "\"a\rb\""},
        {"a;b\tc", "a;b\tc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodeCSV({{c.field}}), QChar(0xFEFF) + c.written) << c.field.toStdString();
    }
}

// Each character that calls for the guard leads some field of the added entry: = the name, - the
// login, a quote the password, @ the folder and + the one-time password.
TEST(ExportCsv, PythonReadsBackEveryField) {
    std::vector<ExportStructure> entries = twoEntries();
    entries.push_back(ExportStructure{.name = "=HYPERLINK(\"http://evil.test\")",
                                      .urls = {"https://a.test/?a=1,2", "https://c.test"},
                                      .username = "-dash",
                                      .password = "'\"',\r\n",
                                      .note = "مرحبا\r\n你好\n\n🎉 end",
                                      .folder = "@at/'q",
                                      .totp = "+plus"});
    TempDir dir;
    const QString path = dir.file("export.csv");
    writeForReader(path, encodeCSV(ExportStructure::toCsvRows(entries)).toUtf8());
    // With newline='' Python leaves CR LF inside fields untouched, and utf-8-sig drops the
    // byte-order mark, which would otherwise stick to the first header.
    const auto read = boost::json::parse(runPython("import csv,json,sys\n"
                                                   "with open(sys.argv[1],newline='',encoding='utf-8-sig') as f:\n"
                                                   "    print(json.dumps(list(csv.reader(f))))",
                                                   path)
                                             .toStdString());
    const auto rows = ExportStructure::toCsvRows(entries);
    ASSERT_EQ(read.as_array().size(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        QStringList cells;
        for (const auto& cell : read.as_array()[r].as_array()) {
            QString text = QString::fromStdString(std::string(cell.as_string()));
            // The one leading quote that keeps a field from running as a formula.
            if (text.startsWith('\'')) text.remove(0, 1);
            cells << text;
        }
        // The rows from toCsvRows carry no guard, since encodeCSV adds it; that is why one leading
        // quote is taken off each cell first. The password starts with a quote of its own, is
        // written with two, and compares equal after losing one. Row 0 is the header.
        EXPECT_EQ(cells, rows[r]) << "row " << r;
    }
}
