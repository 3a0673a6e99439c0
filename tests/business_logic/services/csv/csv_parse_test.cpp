// The CSV reader: delimiter and line-end trials, quoting, the header, the row classification and
// its failures.
#include "business_logic/services/csv/csv_parse.h"
#include "business_logic/services/csv/urls_separators.h"
#include "foundation/exceptions/export_exceptions.h"

#include "support/parsed_rows_text.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvaro {
namespace {

using testing::rowsText;

using Account = CSVParseResultInternetAccount;
using Code = CSVParseResultSecureCode;

// The same two accounts in every layout a manager may write: the reading finds each one.
TEST(ParseCsv, FindsTheDelimiterAndLineEndOfEveryLayout) {
    // The fields run folder, note, name, addresses, login, password, one-time-password URL. The
    // password "pa;ss" holds a semicolon on purpose: in the comma and tab layouts it stands
    // unquoted and must not make the reader take ";" for the delimiter, while the semicolon
    // layouts have to quote it.
    const std::vector<CSVParseResult> expected{
        Account{"", "", "Mail", {"https://mail.example"}, "me@example.com", "pa;ss", ""},
        Account{"", "", "Bank", {"https://bank.example"}, "12345", "", ""},
    };
    struct Case {
        const char* label;
        QString text;
    };
    // Some texts end with a line end and some do not. Bank's password is empty, so its row ends in
    // a bare delimiter, which must still count as a fourth field. With the byte-order mark left in
    // place, the first header would not read as "name" and the accounts would lose their names.
    // The last layout shows that headers are matched without regard to case and that blanks around
    // cells are dropped.
    const Case cases[] = {
        {"comma CR LF",
         "name,url,username,password\r\nMail,https://mail.example,me@example.com,pa;ss\r\n"
         "Bank,https://bank.example,12345,\r\n"},
        {"comma CR",
         "name,url,username,password\rMail,https://mail.example,me@example.com,pa;ss\r"
         "Bank,https://bank.example,12345,"},
        {"comma LF",
         "name,url,username,password\nMail,https://mail.example,me@example.com,pa;ss\n"
         "Bank,https://bank.example,12345,\n"},
        {"semicolon CR LF",
         "name;url;username;password\r\nMail;https://mail.example;me@example.com;\"pa;ss\"\r\n"
         "Bank;https://bank.example;12345;\r\n"},
        {"semicolon LF",
         "name;url;username;password\nMail;https://mail.example;me@example.com;\"pa;ss\"\n"
         "Bank;https://bank.example;12345;"},
        {"tab CR",
         "name\turl\tusername\tpassword\rMail\thttps://mail.example\tme@example.com\tpa;ss\r"
         "Bank\thttps://bank.example\t12345\t\r"},
        {"tab LF",
         "name\turl\tusername\tpassword\nMail\thttps://mail.example\tme@example.com\tpa;ss\n"
         "Bank\thttps://bank.example\t12345\t\n"},
        {"byte-order mark", QStringLiteral("\uFEFFname,url,username,password\r\n"
                                           "Mail,https://mail.example,me@example.com,pa;ss\r\n"
                                           "Bank,https://bank.example,12345,")},
        {"blank lines and blanks around cells",
         "\r\n Name , URL ,UserName,  Password\r\n\r\n"
         "Mail , https://mail.example,me@example.com ,pa;ss\r\n"
         "Bank,https://bank.example,12345,\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(rowsText(parseCSV(c.text)), rowsText(expected));
    }
}

// Line breaks inside quotes are kept as written, CR LF and LF alike, even though the file's own
// line end is CR LF. A doubled quote gives one quote, so "a""b" reads as a"b. In the Forum row a
// quoted empty field and a field with nothing in it both read as empty.
TEST(ParseCsv, QuotedFieldsKeepLineBreaksDelimitersAndDoubledQuotes) {
    const QString text = QStringLiteral(
        "name,url,login,password,notes\r\n"
        "\"Shop, \"\"the\"\" best\",https://shop.example,me,\"a\"\"b\",\"line 1\r\nline 2\nline 3\"\r\n"
        "Forum,https://forum.example,\"\",,\"\"\r\n");
    EXPECT_EQ(
        rowsText(parseCSV(text)),
        rowsText(
            {Account{"", "line 1\r\nline 2\nline 3", "Shop, \"the\" best", {"https://shop.example"}, "me", "a\"b", ""},
             Account{"", "", "Forum", {"https://forum.example"}, "", "", ""}}));
}

// The numbering row is recognised in any mix of cases. Taken as the header instead, it would leave
// no known column name, and the real header would be read as data.
TEST(ParseCsv, AGenericNumberingRowAboveTheHeaderIsSkipped) {
    const QString text = QStringLiteral(
        "COLUMN 1,Column 2,column 3\n"
        "Title,Login,Password\n"
        "Door,,0042\n");
    // No number conversion: the leading zeros stay.
    EXPECT_EQ(rowsText(parseCSV(text)), rowsText({Code{"", "", "Door", "0042"}}));
}

// An address, a login or a one-time password makes a row an account. Otherwise a name with a
// password makes a code, and a name with only a note makes a code whose value is that note, as for
// Safe. A row with a name alone gives nothing, so seven rows come out as six entries. The first
// address cell splits at " - " only, which leaves the comma inside its second part.
TEST(ParseCsv, ClassifiesEachRow) {
    const QString text = QStringLiteral(
        "name,title,url,login,password,note,group,totp\n"
        // The first present column wins even when empty: "name" is empty, "title" is not read.
        ",Ignored,\"https://a.example - https://b.example,https://c.example\",me,pw,,a/b,\n"
        "Door,,,,1234,back door,,\n"
        "Safe,,,,,the combination,Home,\n"
        "Only a name,,,,,,,\n"
        ",,,,,,,otpauth://totp/x?secret=ABC\n"
        "Named,,,me,,,,\n"
        ",,,me,pw,,,\n");
    EXPECT_EQ(rowsText(parseCSV(text)),
              rowsText({
                  Account{"a/b", "", "", {"https://a.example", "https://b.example,https://c.example"}, "me", "pw", ""},
                  Code{"", "back door", "Door", "1234"},
                  Code{"Home", "the combination", "Safe", "the combination"},
                  Account{"", "", "", {}, "", "", "otpauth://totp/x?secret=ABC"},
                  Account{"", "", "Named", {}, "me", "", ""},
                  Account{"", "", "", {}, "me", "pw", ""},
              }));
}

// Both headers become the same key once case is ignored, so "second" replaces "first". The row has
// five fields for three headers and the last two are dropped; a row with fewer fields than the
// header is refused instead.
TEST(ParseCsv, TheLastOfTwoColumnsOfTheSameNameWinsAndWiderRowsAreCut) {
    const QString text = QStringLiteral("name,password,Password\nDoor,first,second,extra,more\n");
    EXPECT_EQ(rowsText(parseCSV(text)), rowsText({Code{"", "", "Door", "second"}}));
}

// Without a data row the reader throws rather than returning an empty list, whether the file has
// no text, only blank lines, or a header with or without its line end.
TEST(ParseCsv, EmptyFiles) {
    const QString cases[] = {
        QString(),
        QStringLiteral("\uFEFF"),
        QStringLiteral("\r\n\r\n"),
        QStringLiteral("name,url,login,password"),
        QStringLiteral("name,url,login,password\n"),
        QStringLiteral("name,url,login,password\r\n"),
        QStringLiteral("name,url,login,password\r\n\r\n"),
        QStringLiteral("name;url;login;password\r"),
        // A numbering row and the header, without data.
        QStringLiteral("Column 1,Column 2\nname,password\n"),
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_THROW(parseCSV(text), CSVEmptyException);
    }
}

// Rows are counted from 1 with the header included, so the short row in the second case is row 3.
// An unclosed quote ends in the same message as a text with no delimiter at all.
TEST(ParseCsv, WrongFormatsStopTheWholeReadingWithoutQuotingTheFile) {
    struct Case {
        QString text;
        std::string message;
    };
    const Case cases[] = {
        {"name\nsecret-one\nsecret-two\n", "No suitable delimiter could be found"},
        {"name,password\nDoor,secret-one\nsecret-two\n", "row 3 has 1 fields, the header has 2"},
        {"name,password\nDoor,\"secret-one\nGate,1234\n", "No suitable delimiter could be found"},
        {"name;password\r\nDoor;\"secret-one\r\n", "No suitable delimiter could be found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The exception is caught by hand because its texts are checked, not only its type. An
        // exception of another type passes this catch and fails the test.
        try {
            parseCSV(c.text);
            ADD_FAILURE() << "no failure";
        } catch (const CSVWrongFormatException& e) {
            EXPECT_EQ(e.message().value_or(QString()).toStdString(), c.message);
            // Each input holds the word "secret" in a cell, so finding it here would mean that
            // file content, possibly a password, had leaked into the error text.
            EXPECT_FALSE(e.toString().contains(QLatin1String("secret")));
        }
    }
}

// The header has two fields more than kMaxImportColumns. The failure names row 1, so the width is
// judged on the header itself, before the short data row could be refused for its field count.
TEST(ParseCsv, ARowWiderThanASpreadsheetIsRefused) {
    QString header = QStringLiteral("name,password");
    header += QStringLiteral(",x").repeated(kMaxImportColumns);
    try {
        parseCSV(header + QStringLiteral("\nDoor,1234\n"));
        ADD_FAILURE() << "no failure";
    } catch (const CSVWrongFormatException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("row 1 has more than 16384 fields"));
    }
}

// The rows come as maps with lower-case keys, and several column names stand for one field:
// "title", "account" and "name" all give the name. In the third map "name" is present but empty,
// so "title" is not consulted; a password without a name, address or login gives no entry, and
// three maps make two rows.
TEST(CsvListFromMapList, TakesTheFirstPresentColumnOfEachField) {
    const std::vector<QHash<QString, QString>> rows{
        {{"title", "Mail"},
         {"web site", "https://mail.example"},
         {"login name", "me"},
         {"pwd", "pw"},
         {"comments", "c"},
         {"group", "Work"},
         {"login_totp", "otpauth://totp/?secret=A"}},
        {{"account", "Door"}, {"login_password", "1234"}, {"notes", ""}},
        {{"name", ""}, {"title", "Ignored"}, {"password", "pw"}},
    };
    EXPECT_EQ(rowsText(csvListFromMapList(rows)),
              rowsText({Account{"Work", "c", "Mail", {"https://mail.example"}, "me", "pw", "otpauth://totp/?secret=A"},
                        Code{"", "", "Door", "1234"}}));
}

// One separator splits the whole text and the others stay inside the parts. Empty parts are kept,
// so two commas in a row give three parts and a lone " - " gives two empty ones. Text without a
// separator comes back as a single part.
TEST(UrlsSeparators, SplitsOnTheFirstSeparatorItFinds) {
    const std::pair<QString, QStringList> cases[] = {
        {"https://a.example - https://b.example,https://c.example",
         {"https://a.example", "https://b.example,https://c.example"}},
        {"https://a.example\nhttps://b.example,x", {"https://a.example", "https://b.example,x"}},
        {"https://a.example,,https://b.example", {"https://a.example", "", "https://b.example"}},
        {" - ", {"", ""}},
        {"https://a.example", {"https://a.example"}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(UrlsSeparators::toList(text), expected) << text.toStdString();
}

// The match is case-sensitive and looks at the last extension only: "export.XML" and
// "export.xml.txt" are both read as CSV, which is also the fallback for a name without an
// extension.
TEST(ImportType, ComesFromTheExtensionAsWritten) {
    const std::pair<const char*, ImportType> cases[] = {
        {"/home/me/export.xml", ImportType::keepass},
        {"export.xlsx", ImportType::xlsx},
        {"export.json", ImportType::json},
        {"export.csv", ImportType::csv},
        {"export.XML", ImportType::csv},
        {"export", ImportType::csv},
        {"export.xml.txt", ImportType::csv},
    };
    for (const auto& [name, type] : cases) EXPECT_EQ(fromFilename(QString::fromLatin1(name)), type) << name;
}

}  // namespace
}  // namespace kelvaro
