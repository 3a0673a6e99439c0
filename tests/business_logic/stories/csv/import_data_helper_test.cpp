// From parsed rows to creation events: folders reused or created once, default names, one-time
// passwords, event and id order, and a failure that adds nothing.
#include "business_logic/stories/csv/import_data_helper.h"

#include "business_logic/business_state/element_states/folder_state.h"
#include "business_logic/external_models/totp/totp_url_descriptor.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using Account = CSVParseResultInternetAccount;
using Code = CSVParseResultSecureCode;

// A fixed clock shared by the import target and the expected accounts, so that whole events can be
// compared for equality, their time included.
const DateTime kNow = DateTime::local(2026, 12, 15, 9, 30, 0);

// A vault as the import sees it: its folders, its id counter and its queue.
struct FakeVault {
    // What the folder callback returns. Events reaching the queue do not change it, so the import
    // must itself remember the folders it creates during a run.
    std::vector<std::shared_ptr<const FolderState>> folders;
    std::vector<KelvaroEvent> queue;
    int lastId = 0;
    // Counts calls of the folder callback, so that a test can tell one read per import from one
    // read per row.
    int folderReads = 0;

    // The callbacks capture this, so the vault must outlive the target. The counter is raised
    // before use: the first id drawn is 1_1, and lastId stays 0 as long as none is drawn.
    ImportTarget target() {
        return {[this](KelvaroEvent e) { queue.push_back(std::move(e)); },
                [this] {
                    ++folderReads;
                    return folders;
                },
                [this] { return QStringLiteral("1_%1").arg(++lastId); }, kNow};
    }
    // The queue in readable form, so that a failed comparison shows which events differ.
    QStringList texts() const {
        QStringList out;
        for (const auto& e : queue) out << e.toString();
        return out;
    }
};

KelvaroEvent folder(const char* id, const char* name, const char* parent) {
    return FolderCreationEvent{id, name, parent};
}
// Login "me" and password "pw" match what row() puts in. An absent note or one-time password is
// nullopt, which is not the same as an empty string.
KelvaroEvent account(const char* id, const QString& name, const char* parent, QStringList urls = {},
                     std::optional<TotpUrlDescriptor> totp = std::nullopt, std::optional<QString> note = std::nullopt) {
    return InternetAccountCreationEvent{id,     name, std::move(urls), "me", "pw", std::move(note), std::move(totp),
                                        parent, kNow};
}
KelvaroEvent code(const char* id, const QString& name, const char* parent, std::optional<QString> note = std::nullopt) {
    return SecureCodeCreationEvent{id, name, "1234", parent, std::move(note)};
}
// The parameters run folder, name, urls, totp, note, while the aggregate starts with folder, note,
// name. This helper does the reordering, so rows in the tests can leave out the trailing values.
Account row(QString folder, QString name, QStringList urls = {}, QString totp = {}, QString note = {}) {
    return Account{std::move(folder), std::move(note), std::move(name), std::move(urls), "me", "pw", std::move(totp)};
}
Code codeRow(QString folder, QString name, QString note = {}) {
    return Code{std::move(folder), std::move(note), std::move(name), "1234"};
}

TEST(ImportRows, FoldersComeFirstOncePerPathThenOneEventPerRow) {
    FakeVault vault;
    vault.folders = {
        FolderState::make("9_1", "A", "0_0"),
        FolderState::make("9_2", "Old", "9_1"),
        // A shared vault's folder of the same name is never a target.
        FolderState::make("sv3/0_0", "Shared", "0_0", true),
        FolderState::make("7_1", "Shared", "sv3/0_0"),
    };
    // "A/B" needs B alone, since A exists as 9_1, and its second use adds nothing. "/C//D/" and
    // "C/D" are one path because empty levels are dropped, and "/" is left with no level at all,
    // so its row goes to the root 0_0.
    importRows({row("A/B", "One"), row("A", "Two"), row("A/B", "Three"), row("Shared/Inner", "Four"), row("", "Five"),
                codeRow("A/Old", "Six"), row("/C//D/", "Seven"), row("C/D", "Eight"), row("/", "Nine")},
               vault.target());
    // Ids follow queue order: the five new folders take 1_1 to 1_5 by first appearance, a parent
    // before its child, then the nine rows take 1_6 to 1_14 in file order. A child's event carries
    // its parent's new id, as Inner does with 1_2.
    const std::vector<KelvaroEvent> expected{
        folder("1_1", "B", "9_1"),       folder("1_2", "Shared", "0_0"), folder("1_3", "Inner", "1_2"),
        folder("1_4", "C", "0_0"),       folder("1_5", "D", "1_4"),      account("1_6", "One", "1_1"),
        account("1_7", "Two", "9_1"),    account("1_8", "Three", "1_1"), account("1_9", "Four", "1_3"),
        account("1_10", "Five", "0_0"),  code("1_11", "Six", "9_2"),     account("1_12", "Seven", "1_5"),
        account("1_13", "Eight", "1_5"), account("1_14", "Nine", "0_0"),
    };
    QStringList texts;
    for (const auto& e : expected) texts << e.toString();
    // Compared as text first for a legible difference, then as values, which also covers whatever
    // the text might leave out.
    EXPECT_EQ(vault.texts(), texts);
    EXPECT_EQ(vault.queue, expected);
    EXPECT_EQ(vault.folderReads, 1);
}

TEST(ImportRows, ANamelessRowIsNamedAfterItsAddressOrItsPlaceInTheFile) {
    FakeVault vault;
    // An address gives its host, with the port when it is not the scheme's own: 8443 stays, 80
    // under http goes. Otherwise the name is the kind and the row's position counted from 1 over
    // accounts and codes together. The sixth row equals the third and takes 3; the fourth and
    // fifth differ by their note, so they keep 4 and 5.
    importRows(
        {
            row("", "", {"https://mail.example.com/inbox?x=1"}),
            row("", "", {"https://bank.example.com:8443/login"}),
            row("", ""),
            Code{"", "note", "", "1234"},
            codeRow("", ""),
            row("", ""),
            codeRow("", ""),
            row("", "", {"http://router.local:80/"}),
            row("", "", {"not a url at all"}),
        },
        vault.target());
    QStringList names;
    for (const auto& e : vault.queue)
        names << std::visit(
            [](const auto& ev) -> QString {
                // The lambda is instantiated for each event type of the variant, so the member is
                // tested at compile time. A type without a name would give an empty string and
                // show up as a mismatch in the list.
                if constexpr (requires { ev.name; })
                    return ev.name;
                else
                    return {};
            },
            e.variant());
    // Identical rows share the number of the first one.
    EXPECT_EQ(names, (QStringList{"mail.example.com", "bank.example.com:8443", "Compte Internet 3", "Code 4", "Code 5",
                                  "Compte Internet 3", "Code 5", "router.local", "Compte Internet 9"}));
}

TEST(ImportRows, OnlyAnOtpauthTotpUrlWithASecretIsKeptAndAnEmptyNoteIsNone) {
    FakeVault vault;
    // The last three rows have a value that yields no one-time password, yet they are still
    // imported, without one. That differs from a totp address with malformed digits, which makes
    // the whole import throw.
    importRows({row("", "Kept", {}, "otpauth://totp/Issuer:me?secret=JBFHX9CSUMMI2IFV&period=60", "a note"),
                row("", "Hotp", {}, "otpauth://hotp/x?secret=JBFHX9CSUMMI2IFV"),
                row("", "No secret", {}, "otpauth://totp/x?issuer=y"), row("", "Text", {}, "JBFHX9CSUMMI2IFV")},
               vault.target());
    // Asserted rather than expected, because the lines below index into the queue.
    ASSERT_EQ(vault.queue.size(), 4u);
    // Secret, algorithm, digits, period. What the address leaves unsaid stays nullopt instead of
    // being filled with a default.
    const TotpUrlDescriptor kept{"JBFHX9CSUMMI2IFV", std::nullopt, std::nullopt, 60};
    EXPECT_EQ(vault.queue[0], account("1_1", "Kept", "0_0", {}, kept, QStringLiteral("a note")));
    EXPECT_EQ(vault.queue[1], account("1_2", "Hotp", "0_0"));
    EXPECT_EQ(vault.queue[2], account("1_3", "No secret", "0_0"));
    EXPECT_EQ(vault.queue[3], account("1_4", "Text", "0_0"));
}

TEST(ImportRows, AKeePassEntryKeepsItsOneTimePasswordWhicheverStringsHoldIt) {
    // As written by a KeePass that keeps the whole otpauth address in an "otp" string, and by one
    // that keeps its parts in "TimeOtp-" strings.
    const QByteArray xml = R"(<?xml version="1.0" encoding="utf-8" standalone="yes"?>
<KeePassFile><Meta><Generator>KeePassXC</Generator></Meta><Root><Group><Name>Root</Name>
<Entry><String><Key>Title</Key><Value>Address</Value></String>
<String><Key>UserName</Key><Value>me</Value></String><String><Key>Password</Key><Value>pw</Value></String>
<String><Key>otp</Key><Value Protected="True">otpauth://totp/Example:me%40example.com?secret=JBSWY3DPEHPK3PXP&amp;period=45&amp;digits=8&amp;algorithm=SHA256&amp;issuer=Example</Value></String></Entry>
<Entry><String><Key>Title</Key><Value>Parts</Value></String>
<String><Key>UserName</Key><Value>me</Value></String><String><Key>Password</Key><Value>pw</Value></String>
<String><Key>TimeOtp-Secret-Base32</Key><Value>GEZDGNBVGY3TQOJQ</Value></String>
<String><Key>TimeOtp-Period</Key><Value>60</Value></String></Entry>
<Entry><String><Key>Title</Key><Value>Both</Value></String>
<String><Key>UserName</Key><Value>me</Value></String><String><Key>Password</Key><Value>pw</Value></String>
<String><Key>otp</Key><Value>otpauth://totp/x?secret=GEZDGNBVGY3TQOJQ</Value></String>
<String><Key>TimeOtp-Secret-Base32</Key><Value>GEZDGNBVGY3TQOJQ</Value></String></Entry>
</Group></Root></KeePassFile>
)";
    FakeVault vault;
    importDataHelper(xml, vault.target(), ImportType::keepass);
    // One folder and three entries: the group Root takes id 1_1 and position 0, so the accounts
    // start at position 1 with id 1_2 and have 1_1 as parent.
    ASSERT_EQ(vault.queue.size(), 4u);
    EXPECT_EQ(vault.queue[1], account("1_2", "Address", "1_1", {},
                                      TotpUrlDescriptor{"JBFHX9CSUMMI2IFV", QStringLiteral("SHA256"), 8, 45}));
    EXPECT_EQ(vault.queue[2], account("1_3", "Parts", "1_1", {},
                                      TotpUrlDescriptor{"GEZDGNBVGY3TQOJQ", std::nullopt, std::nullopt, 60}));
    // Both strings hold the same secret, so this checks that having the two yields one plain
    // descriptor, not which of them is preferred.
    EXPECT_EQ(vault.queue[3], account("1_4", "Both", "1_1", {}, TotpUrlDescriptor::fromSecret("GEZDGNBVGY3TQOJQ")));
}

// The failure of one row is met before any id is drawn or event appended; a file whose every row
// is too long to be sent imports nothing, and says so rather than succeeding with nothing.
TEST(ImportRows, ARowThatFailsAddsNothing) {
    FakeVault vault;
    // The first row is valid and needs a new folder, so an import that worked row by row would
    // already have drawn ids and queued events before reaching "six", which is not a number of
    // digits.
    EXPECT_THROW(importRows({row("New folder", "First"), row("", "Bad", {}, "otpauth://totp/x?secret=A&digits=six")},
                            vault.target()),
                 TotpFormatError);
    EXPECT_TRUE(vault.queue.empty());
    EXPECT_EQ(vault.lastId, 0);

    // One character past the limit, the shortest value that must be refused.
    const QString tooLong(kMaxElementValueLength + 1, QLatin1Char('x'));
    try {
        // The long value is a note in the first row and a name in the second, so the limit is
        // exercised on two different fields and on both kinds of row.
        importRows({row("New folder", "Huge", {}, {}, tooLong), codeRow("", tooLong)}, vault.target());
        ADD_FAILURE() << "no failure";
    } catch (const ElementValueTooLargeException& e) {
        // Both rows are reported, so the check carries on past the first one that is too long.
        EXPECT_EQ(e.entryNames.size(), 2);
    }
    EXPECT_TRUE(vault.queue.empty());
    // The same vault served both imports, so a counter still at 0 shows that neither drew an id,
    // not even for "New folder".
    EXPECT_EQ(vault.lastId, 0);
}

}  // namespace
}  // namespace kelvaro
