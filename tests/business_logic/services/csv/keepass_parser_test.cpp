// The KeePass reader: groups as folder paths, entries in document order, the one-time-password
// strings, and the documents it refuses.
#include "business_logic/services/csv/keepass_parser.h"
#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/external_models/totp/totp_url_descriptor.h"
#include "business_logic/services/csv/import_errors.h"
#include "foundation/exceptions/export_exceptions.h"

#include "support/parsed_rows_text.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using testing::rowsText;

using Account = CSVParseResultInternetAccount;

// The strings go in as raw markup, without escaping, which lets the tests pass nested elements,
// CDATA sections and entity references through these helpers.
QString entry(const QString& strings) {
    return QStringLiteral("<Entry><UUID>x</UUID>") + strings + QStringLiteral("</Entry>");
}

QString string(const char* key, const QString& value) {
    // Passing both values to one arg() call replaces the two markers in a single pass, so a "%2"
    // inside a key or value would not be replaced in turn.
    return QStringLiteral("<String><Key>%1</Key><Value>%2</Value></String>").arg(QLatin1String(key), value);
}

QString file(const QString& root) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n"
               "<KeePassFile><Meta><Generator>x</Generator></Meta><Root>") +
           root + QStringLiteral("</Root></KeePassFile>");
}

// A slash inside a group's name becomes a backslash, so "Web/Mail" stays one level of the path.
// Groups with a missing or empty name add no level. Entries under History give no row, and "After"
// shows that the path returns to "Database" once the inner groups close.
TEST(ParseKeepassXml, GroupsBecomeThePathOfTheirEntries) {
    const QString xml =
        file("<Group><Name>Database</Name>" +
             entry(string("Title", "Top") + string("UserName", "me") + string("Password", "pw") + string("URL", "") +
                   "<String><Key>Notes</Key><Value/></String>") +
             "<Group><Name>Web/Mail</Name>" +
             entry(string("Title", "Mail") + string("URL", "https://mail.example") + string("Notes", "a\nb") +
                   "<History>" + entry(string("Title", "Old mail")) + "</History>") +
             "<Group><UUID>no name</UUID>" + entry(string("Title", "Unnamed group")) + "</Group>" +
             "<Group><Name></Name>" + entry(string("Title", "Empty name")) + "</Group>" + "</Group>" +
             entry(string("Title", "After")) + "</Group>" + entry(string("Title", "Outside any group")));
    // An entry with only a title is still an account here, while the CSV reader drops a row with
    // only a name. Empty URL and Notes values read as no address and no note.
    EXPECT_EQ(rowsText(parseKeepassXML(xml)),
              rowsText({
                  Account{"Database", "", "Top", {}, "me", "pw", ""},
                  Account{"Database/Web\\Mail", "a\nb", "Mail", {"https://mail.example"}, "", "", ""},
                  Account{"Database/Web\\Mail", "", "Unnamed group", {}, "", "", ""},
                  Account{"Database/Web\\Mail", "", "Empty name", {}, "", "", ""},
                  Account{"Database", "", "After", {}, "", "", ""},
                  Account{"", "", "Outside any group", {}, "", "", ""},
              }));
}

// The first entry sets every option, and "HMAC-SHA-256" has to be turned into the "SHA256" that
// the URL uses. The second has a secret alone and must give the same URL as
// TotpUrlDescriptor::fromSecret, so the defaults are kept in one place.
TEST(ParseKeepassXml, OneTimePasswordStringsBecomeAnOtpauthUrl) {
    const QString xml =
        file(entry(string("Title", "Otp") + string("TimeOtp-Secret-Base32", "JBFHX9CSUMMI2IFV") +
                   string("TimeOtp-Algorithm", "HMAC-SHA-256") + string("TimeOtp-Length", "8") +
                   string("TimeOtp-Period", "60")) +
             entry(string("Title", "Secret only") + string("TimeOtp-Secret-Base32", "JBFHX9CSUMMI2IFV")));
    const auto rows = parseKeepassXML(xml);
    // A fatal check, because both rows are indexed below.
    ASSERT_EQ(rows.size(), 2u);
    const TotpUrlDescriptor expected{"JBFHX9CSUMMI2IFV", QStringLiteral("SHA256"), 8, 60};
    EXPECT_EQ(std::get<Account>(rows[0]).totp, expected.toOtpauthUrl());
    EXPECT_EQ(std::get<Account>(rows[1]).totp, TotpUrlDescriptor::fromSecret("JBFHX9CSUMMI2IFV").toOtpauthUrl());
}

// The Protected attribute does not change how a value is read: the text is taken as it is, apart
// from the ordinary XML entities, so &lt;clear&gt; gives <clear>.
TEST(ParseKeepassXml, ProtectedAndCdataValuesAreTakenAsTheyStand) {
    const QString xml =
        file(entry(string("Title", "<![CDATA[a < b]]>") +
                   "<String><Key>Password</Key><Value Protected=\"True\">&lt;clear&gt; &amp; plain</Value></String>"));
    EXPECT_EQ(rowsText(parseKeepassXML(xml)), rowsText({Account{"", "", "a < b", {}, "", "<clear> & plain", ""}}));
}

// Walked without recursion; the path stops one level past the deepest a vault nests, so the
// import knows the entry lay deeper.
TEST(ParseKeepassXml, NestingDeeperThanAnyStackIsWalked) {
    const int depth = 100'000;
    QString xml = QStringLiteral("<KeePassFile><Root>");
    for (int i = 0; i < depth; ++i) xml += QStringLiteral("<Group><Name>g</Name>");
    xml += entry(string("Title", "Deep"));
    for (int i = 0; i < depth; ++i) xml += QStringLiteral("</Group>");
    xml += QStringLiteral("</Root></KeePassFile>");
    const auto rows = parseKeepassXML(xml);
    ASSERT_EQ(rows.size(), 1u);
    // Each level is the one-letter name "g", and slashes join them, so n levels make 2n - 1
    // characters; three levels, "g/g/g", make 5. Here n is kMaxFolderDepth + 1, however many of
    // the 100,000 groups lie above the entry.
    EXPECT_EQ(folderOf(rows[0]).size(), 2 * qsizetype(kMaxFolderDepth + 1) - 1);
}

// The parser itself returns an empty list here; parseImportFile is what refuses such a file, with
// the problem noEntry.
TEST(ParseKeepassXml, WithoutRootNothingIsRead) {
    EXPECT_TRUE(parseKeepassXML("<KeePassFile><Meta/></KeePassFile>").empty());
}

TEST(ParseKeepassXml, RefusesDocumentsThatAreNotKeepassExports) {
    // Well-formed XML with another root element has its own exception type, which sets it apart
    // from the damaged documents below.
    EXPECT_THROW(parseKeepassXML("<?xml version=\"1.0\"?><Database><Root/></Database>"), NotKeepassFileException);

    // In the second entity case each level repeats the one before ten times: a is 10 characters, b
    // 100, c 1,000 and d 10,000, so the short title would grow to 100,000. In the last two cases
    // the Key or Value element is absent, which is refused, whereas an empty <Value/> is accepted
    // as empty text.
    const QString refused[] = {
        // Malformed.
        "<KeePassFile><Root>",
        "",
        // Entities from elsewhere, or entities that multiply: never expanded, the document is refused.
        "<?xml version=\"1.0\"?><!DOCTYPE KeePassFile [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>"
        "<KeePassFile><Root>" +
            entry(string("Title", "&secret;")) + "</Root></KeePassFile>",
        "<?xml version=\"1.0\"?><!DOCTYPE KeePassFile [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;"
        "&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
        "<KeePassFile><Root>" +
            entry(string("Title", "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;")) + "</Root></KeePassFile>",
        // A string without its key or value.
        file(entry("<String><Key>Title</Key></String>")),
        file(entry("<String><Value>x</Value></String>")),
    };
    for (const QString& xml : refused) {
        SCOPED_TRACE(xml.left(80).toStdString());
        try {
            parseKeepassXML(xml);
            ADD_FAILURE() << "no failure";
        } catch (const ImportFileRefusedException& e) {
            EXPECT_EQ(e.problem, ImportFileProblem::damaged);
        }
    }

    // The XML is sound and only the one-time-password settings cannot be used, so the error is
    // TotpFormatError and not a damaged file.
    EXPECT_THROW(parseKeepassXML(file(entry(string("TimeOtp-Secret-Base32", "A") + string("TimeOtp-Length", "six")))),
                 TotpFormatError);
}

}  // namespace
}  // namespace kelvaro
