// The reader of the program's own JSON export.
#include "business_logic/services/csv/export_structure.h"
#include "business_logic/services/csv/import_errors.h"
#include "business_logic/services/csv/import_file_parse.h"
#include "foundation/json_io.h"

#include "support/parsed_rows_text.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using testing::rowsText;

using Account = CSVParseResultInternetAccount;
using Code = CSVParseResultSecureCode;

// Unlike the CSV reader, this one drops no entry: ten objects give ten rows, and even {} becomes
// an empty code. The second entry's only address is an empty text; it still comes out as an
// account, with no address in its list.
TEST(ExportStructureFromJson, AnEntryWithoutAddressLoginOrOneTimePasswordIsACodeAnyOtherAnAccount) {
    const QString text = QStringLiteral(R"([
        {"folder":"A/B","name":"Mail","username":"me","password":"pw","urls":["https://mail.example",""],"note":"n","totp":"otpauth://totp/?secret=A"},
        {"folder":"","name":"","username":"","password":"pw","urls":[""],"note":"","totp":""},
        {"name":"Site","username":"me"},
        {"name":"","username":"me","password":"pw","urls":[]},
        {"name":"Bank","password":"pw","urls":[],"totp":"otpauth://totp/?secret=B"},
        {"name":"Door","username":"","password":"1234","urls":[],"note":"back"},
        {"name":"No login","password":"pw","urls":[],"note":null,"totp":null},
        {"name":"Name and note","password":"","urls":[],"note":"a note"},
        {"name":"Name alone"},
        {}
    ])");
    // Missing keys and null values read as empty. The note of "Name and note" is not copied into
    // the code, whereas the CSV reader fills an empty code from the note.
    EXPECT_EQ(rowsText(ExportStructure::fromJson(text)),
              rowsText({
                  Account{"A/B", "n", "Mail", {"https://mail.example"}, "me", "pw", "otpauth://totp/?secret=A"},
                  Account{"", "", "", {}, "", "pw", ""},
                  Account{"", "", "Site", {}, "me", "", ""},
                  Account{"", "", "", {}, "me", "pw", ""},
                  Account{"", "", "Bank", {}, "", "pw", "otpauth://totp/?secret=B"},
                  Code{"", "back", "Door", "1234"},
                  Code{"", "", "No login", "pw"},
                  // A secure code whose code is empty, as the export writes one.
                  Code{"", "a note", "Name and note", ""},
                  Code{"", "", "Name alone", ""},
                  Code{"", "", "", ""},
              }));
    // Empty text gives no rows and no error, but a single blank is refused as damaged in the next
    // test.
    EXPECT_TRUE(ExportStructure::fromJson(QString()).empty());
}

// What does not read as our export is the user's damaged file, told as such, never the
// program's fault: nesting far past what the reader takes included.
TEST(ExportStructureFromJson, RefusesWhatIsNotAnArrayOfEntriesAsADamagedFile) {
    // The cases cover a wrong type at each level (the document, an entry, a field, an address),
    // then a cut-off text, a blank one, and half a million nested arrays.
    const QString cases[] = {
        R"({"name":"x"})",
        R"([1])",
        R"([{"name":3}])",
        R"([{"urls":"https://a.example"}])",
        R"([{"urls":[3]}])",
        R"([{"name":"x")",
        " ",
        QString(500'000, QLatin1Char('[')) + QString(500'000, QLatin1Char(']')),
    };
    for (const QString& text : cases) {
        // The cut keeps the million brackets of the last case out of the trace.
        SCOPED_TRACE(text.left(40).toStdString());
        try {
            ExportStructure::fromJson(text);
            ADD_FAILURE() << "no failure";
        } catch (const ImportFileRefusedException& e) {
            EXPECT_EQ(e.problem, ImportFileProblem::damaged);
        }
    }
}

TEST(ParseImportFile, TextFilesMustBeUtf8AndMayStartWithAByteOrderMark) {
    // These three bytes are U+FEFF in UTF-8. Each format must read the same with them in front, so
    // they may not reach the parsers as content.
    const QByteArray bom("\xEF\xBB\xBF");
    EXPECT_EQ(parseImportFile(bom + R"([{"name":"Door","password":"1"}])", ImportType::json).size(), 1u);
    EXPECT_EQ(parseImportFile(bom + "<KeePassFile><Root><Entry><String><Key>Title</Key><Value>Door</Value></String>"
                                    "</Entry></Root></KeePassFile>",
                              ImportType::keepass)
                  .size(),
              1u);
    EXPECT_EQ(parseImportFile(bom + "name,password\nDoor,1\n", ImportType::csv).size(), 1u);

    // The literal is split after \xE9 because the following "e" is a hex digit and would be taken
    // into the escape. In UTF-8 the byte 0xE9 opens a three-byte sequence, and "e" cannot continue
    // it, so the text is invalid.
    const QByteArray latin1(
        "name,password\nPorte d'entr\xE9"
        "e,1\n");
    // The same CSV-like bytes go to all three readers. As JSON or XML they would also be
    // malformed, so getting ImportEncodingError shows that the encoding is checked before the
    // content is parsed.
    for (const ImportType type : {ImportType::csv, ImportType::keepass, ImportType::json})
        EXPECT_THROW(parseImportFile(latin1, type), ImportEncodingError);
}

}  // namespace
}  // namespace kelvaro
