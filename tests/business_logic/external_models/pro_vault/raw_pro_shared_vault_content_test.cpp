/*
 * Drives a shared vault's content through reading, folding events and writing, and compares mostly
 * the written text. Reading first back-fills password history and then repairs repeated ids.
 * Folding strips vault prefixes from ids, and has two forms: foldQueue replays events under their
 * own ids, while foldQueueWithNewIds gives creations fresh ids from lastElementID and redirects
 * later events to them. That counter is the state most tests depend on, because it must stay ahead
 * of the ids in use and must not overflow. Refused events must leave the content as it was.
 */
#include "business_logic/external_models/pro_vault/raw_pro_shared_vault_content.h"
#include "../events/event_fixtures.h"
#include "pro_content_test_support.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <cstdint>
#include <limits>
#include <map>

namespace kelvaro {
namespace {

using testing::bytes;
using testing::doc;
using testing::ev;
using testing::events;
using testing::keysOf;

// The arguments are spliced in without escaping, so they must not contain quotes or backslashes.
std::string accountJson(const char* id, const char* password) {
    return std::string(R"({"id":")") + id + R"(","parentID":"0_0","name":"N)" + id +
           R"(","urls":[],"login":"","password":")" + password + R"(","note":null,"totpV2":null})";
}

// `extra` is spliced in before the closing brace.
std::string sharedDocument(std::string_view accounts, std::string_view history, std::string_view codes = "[]",
                           std::string_view extra = "") {
    // The counter is fixed at 4, so the first new id in these tests is "5" unless a list already
    // uses it. The list arguments must be whole JSON arrays, and extra has to begin with its own
    // comma.
    return std::string(R"({"lastElementID":4,"folderList":[],"internetAccountList":)") + std::string(accounts) +
           R"(,"connectorAccountList":[],"secureCodeList":)" + std::string(codes) + R"(,"passwordHistory":)" +
           std::string(history) + std::string(extra) + "}";
}

TEST(RawProSharedVaultContent, BackFillPutsTheEntryOfTheLaterAccountFirstBeforeOlderEntries) {
    // Accounts 1, 2 and 4 lack an entry for their current password. Filling goes in list order and
    // puts each new entry at the front, so 1, 2, 4 come out as 4, 2, 1, ahead of the entries
    // already there.
    const auto text = sharedDocument("[" + accountJson("1", "pa") + "," + accountJson("2", "pb") + "," +
                                         accountJson("3", "pc") + "," + accountJson("4", "") + "]",
                                     R"([{"elementID":"1","password":"old","date":"2022-01-01T00:00:00.000"},)"
                                     R"({"elementID":"3","password":"pc","date":"2024-01-01T00:00:00.000"}])");
    const auto content = RawProSharedVaultContent::fromJson(doc(text));
    // Account 3 already has its current password recorded; account 4's empty one is recorded too.
    const std::string expected = R"([{"elementID":"4","password":"","date":"2023-07-12T00:00:00.000"},)"
                                 R"({"elementID":"2","password":"pb","date":"2023-07-12T00:00:00.000"},)"
                                 R"({"elementID":"1","password":"pa","date":"2023-07-12T00:00:00.000"},)"
                                 R"({"elementID":"1","password":"old","date":"2022-01-01T00:00:00.000"},)"
                                 R"({"elementID":"3","password":"pc","date":"2024-01-01T00:00:00.000"}])";
    const auto written = content.toJson();
    EXPECT_EQ(bytes(written.at("passwordHistory")), expected);
    // The back-fill date is a fixed local time, which is why its text has no trailing Z. A moving
    // date would make two reads of one document differ.
    EXPECT_EQ(content.passwordHistory.front().date, DateTime::local(2023, 7, 12));

    // Reading the written document again adds nothing.
    const auto again = RawProSharedVaultContent::fromJson(written);
    // Since the written history now covers the current passwords, a second read finds nothing to
    // fill; otherwise the history would grow on each load.
    EXPECT_EQ(bytes(again.toJson()), bytes(written));
}

TEST(RawProSharedVaultContent, BackFillRunsBeforeTheRepairOfRepeatedIds) {
    const auto content = RawProSharedVaultContent::fromJson(
        doc(sharedDocument("[" + accountJson("1", "pa") + "," + accountJson("1", "pb") + "]", "[]")));
    ASSERT_EQ(content.internetAccountList.size(), 2u);
    // The first account keeps "1" and the repeated one takes the next number after 4, which moves
    // the counter to 5.
    EXPECT_EQ(content.internetAccountList[1].id, "5");
    EXPECT_EQ(content.lastElementID, 5);
    // Both entries under "1": the second account had that id when the history was filled.
    ASSERT_EQ(content.passwordHistory.size(), 2u);
    EXPECT_EQ(content.passwordHistory[0].elementID, "1");
    EXPECT_EQ(content.passwordHistory[0].password, "pb");
    EXPECT_EQ(content.passwordHistory[1].elementID, "1");
}

TEST(RawProSharedVaultContent, UnknownKeysKeepTheirPlaceAndAMissingFlagIsWrittenAsNull) {
    const auto text = std::string(R"({"lastElementID":2.7,"future":[1,2.5],"folderList":[],)") +
                      R"("internetAccountList":[],"connectorAccountList":[],"secureCodeList":[],"passwordHistory":[]})";
    const auto content = RawProSharedVaultContent::fromJson(doc(text));
    // A fractional counter is cut to its whole part, 2.7 to 2, instead of being refused.
    EXPECT_EQ(content.lastElementID, 2);
    // The flag is an optional, so this checks that it is empty; an optional holding false would
    // count as true here.
    EXPECT_FALSE(content.isOneElementVault);
    // "future" stays second, with its value untouched, while the flag the document lacked is
    // appended at the end.
    EXPECT_EQ(bytes(content.toJson()),
              R"({"lastElementID":2,"future":[1,2.5],"folderList":[],"internetAccountList":[],)"
              R"("connectorAccountList":[],"secureCodeList":[],"passwordHistory":[],"isOneElementVault":null})");
}

TEST(RawProSharedVaultContent, MalformedDocumentsFail) {
    const std::string good = sharedDocument("[]", "[]");
    // Copies the valid document on each call and replaces one key, so a failure can come only from
    // that key.
    const auto withValue = [&good](std::string_view key, std::string_view value) {
        auto object = doc(good);
        object[key] = json::parse(value);
        return object;
    };
    auto missing = doc(good);
    missing.erase("secureCodeList");
    EXPECT_THROW(RawProSharedVaultContent::fromJson(missing), JsonFormatError);
    // A counter given as text is refused, even though a fractional number is accepted.
    EXPECT_THROW(RawProSharedVaultContent::fromJson(withValue("lastElementID", R"("4")")), JsonFormatError);
    EXPECT_THROW(RawProSharedVaultContent::fromJson(withValue("folderList", "[1]")), JsonFormatError);
    EXPECT_THROW(RawProSharedVaultContent::fromJson(withValue("isOneElementVault", R"("yes")")), JsonFormatError);
}

TEST(RawProSharedVaultContent, EmptyContentDocumentAndFirstIds) {
    auto content = RawProSharedVaultContent::empty(true);
    EXPECT_EQ(bytes(content.toJson()),
              R"({"lastElementID":0,"folderList":[],"internetAccountList":[],"connectorAccountList":[],)"
              R"("secureCodeList":[],"passwordHistory":[],"isOneElementVault":true})");
    // The counter is raised before it is returned, so 0 gives "1" and "0" is not handed out.
    EXPECT_EQ(content.nextElementID(), "1");
    EXPECT_EQ(content.nextElementID(), "2");
}

TEST(RawProSharedVaultContentFold, PrefixedAndBareIdsReachTheSameElement) {
    const auto code = R"([{"id":"4","parentID":"0_0","name":"Door","code":"1","note":null}])";
    // Both spellings must reach element "4", because ids are stored without a prefix.
    for (const char* id : {"4", "sv12/4"}) {
        SCOPED_TRACE(id);
        auto content = RawProSharedVaultContent::fromJson(doc(sharedDocument("[]", "[]", code)));
        content.applyEvent(ev(std::string(R"({"elId":")") + id +
                              R"(","name":"Gate","date":"2024-03-05T14:07:09.120","T":"editSecureCodeName"})"));
        content.applyEvent(ev(std::string(R"({"elId":")") + id +
                              R"(","parentID":"sv12/9","date":"2024-03-05T14:07:09.120","T":"moveSecureCode"})"));
        // The new parent is stored as "9" without its prefix. No folder "9" exists here, so a move
        // does not require its target to be present.
        EXPECT_EQ(bytes(content.toJson().at("secureCodeList")),
                  R"([{"id":"4","parentID":"9","name":"Gate","code":"1","note":null}])");
    }

    struct Case {
        const char* id;
        IdRemapTable remap;
        const char* expected;
    };
    // The prefix is removed before the table is consulted: "sv12/5" becomes "5", which the table
    // maps to "10". The last case shows that the cut is at the final slash, not the first.
    const Case cases[] = {
        {"sv12/5", {}, "5"},
        {"5", {{"5", "10"}}, "10"},
        {"sv12/5", {{"5", "10"}}, "10"},
        {"a/b/7", {}, "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(RawProSharedVaultContent::remappedUnprefixedId(c.id, c.remap), QString(c.expected));
    }
}

// A queue is folded again after every failed upload: its history entries must not pile up
// and reach every recipient twice.
TEST(RawProSharedVaultContentFold, RefoldingAPasswordEditAddsItsHistoryEntryOnce) {
    // The history starts empty, so reading already adds the entry for "pa"; the edit can then add
    // only the one for "pb".
    auto content = RawProSharedVaultContent::fromJson(doc(sharedDocument("[" + accountJson("1", "pa") + "]", "[]")));
    const auto queue = events({R"({"elId":"sv3/1","pwd":"pb","date":"2024-03-05T14:07:09.120",)"
                               R"("T":"editInternetAccountPassword"})",
                               R"({"elId":"2","name":"F","parentID":"0_0","T":"createFolder"})"});
    content.foldQueue(queue);
    // The second pass repeats the same creation and the same edit, and both must be recognised as
    // already applied: one folder, and two history entries in place of three.
    content.foldQueue(queue);
    EXPECT_EQ(content.folderList.size(), 1u);
    EXPECT_EQ(bytes(content.toJson().at("passwordHistory")),
              R"([{"elementID":"1","password":"pa","date":"2023-07-12T00:00:00.000"},)"
              R"({"elementID":"1","password":"pb","date":"2024-03-05T14:07:09.120"}])");
}

TEST(RawProSharedVaultContentFold, KindsASharedVaultCannotHoldFailWithTheirText) {
    // Maps an event's kind tag to the exact message expected. A kind missing from this map is
    // expected to fold without an exception, so a newly refused kind must be added here.
    std::map<std::string, std::string> failures = {
        {"generatePasswordBackupKey", "Cannot generate password backup key on a shared vault"},
        {"addDevice", "Cannot add a device on a shared vault"},
        {"updateMasterPassword", "Cannot update master password on a shared vault"},
        {"removeDevice", "Cannot remove a device on a shared vault"},
        {"giveSharedVaultOwnership", "No PERSO shared vault event on a PRO shared vault"},
        {"removeSharedVaultOwnership", "No PERSO shared vault event on a PRO shared vault"},
        {"moveSharedVaultIntoFolder", "Cannot move a shared vault inside a shared vault"},
    };
    for (const char* tag :
         {"createIban", "deleteIban", "editIbanTitle", "editIbanNumber", "editIbanBic", "editIbanHolderName"})
        failures[tag] = "No iban on a shared vault";
    for (const char* tag :
         {"createCreditCard", "deleteCreditCard", "editCreditCardTitle", "editCreditCardNumber",
          "editCreditCardNameOnCard", "editCreditCardExpiryDate", "editCreditCardCvv", "editCreditCardPostalCode"})
        failures[tag] = "No credit card on a shared vault";
    for (const char* tag :
         {"addTrustedContact", "editTrustedContactName", "confirmTrustedContact", "dropTrustedContact", "myDataBackup",
          "cancelMyDataBackup", "contactDataBackup", "cancelContactDataBackup", "myPasswordBackup",
          "cancelMyPasswordBackup", "contactPasswordBackup", "cancelContactPasswordBackup"})
        failures[tag] = "No trusted contact on a shared vault";
    for (const char* tag : {"createSharedVault", "sharedVaultEditName", "sharedVaultAddRecipient",
                            "sharedVaultRemoveRecipient", "dropSharedVault"})
        failures[tag] = "No shared vault event on a shared vault";

    const auto lines = testing::eventFixtureLines();
    // Ties the fixtures to the number of kinds, so adding an event kind without a fixture line
    // stops the test here.
    ASSERT_EQ(lines.size(), KelvaroEvent::kindCount);
    int failed = 0;
    for (const auto& line : lines) {
        const KelvaroEvent event = KelvaroEvent::fromJson(doc(line));
        const std::string tag(event.kindTag());
        SCOPED_TRACE(tag);
        // Built anew for each event, so that one event's changes cannot affect the outcome of the
        // next.
        auto content =
            RawProSharedVaultContent::fromJson(doc(sharedDocument("[" + accountJson("1", "pa") + "]", "[]")));
        const std::string before = bytes(content.toJson());
        const auto failure = failures.find(tag);
        try {
            content.applyEvent(event);
            // Reached only when applyEvent did not throw, so a tag listed as a failure is reported
            // here.
            EXPECT_EQ(failure, failures.end()) << "folded";
            // These two kinds are accepted but have no effect, so the content must write back to
            // the same text.
            if (tag == "sharedVaultSetUniqueElement" || tag == "unknownEvent") {
                EXPECT_EQ(bytes(content.toJson()), before);
            }
        } catch (const ContentFoldError& error) {
            ++failed;
            // Must stop the test before the next line, which dereferences the iterator and may not
            // do so at end().
            ASSERT_NE(failure, failures.end()) << error.what();
            EXPECT_EQ(error.what(), failure->second);
            // A refused event must not leave a partial change behind.
            EXPECT_EQ(bytes(content.toJson()), before);
        }
    }
    // The map holds 38 tags. Comparing totals catches a misspelt or outdated tag, which would
    // match no fixture and otherwise go unnoticed.
    EXPECT_EQ(failed, static_cast<int>(failures.size()));
}

TEST(RawProSharedVaultContentFold, QueuedCreationsOverANewerServerCopyTakeTheNextIdsEvenWhenPrefixed) {
    // The server copy holds a code "3" created elsewhere; the queue created its own "3".
    auto server = RawProSharedVaultContent::fromJson(
        doc(sharedDocument("[]", "[]", R"([{"id":"3","parentID":"0_0","name":"Theirs","code":"1","note":null}])")));
    ASSERT_EQ(server.lastElementID, 4);
    // The creation of "sv12/3" takes id "5", the number after 4, and the remap is kept under the
    // bare "3". The rename sent to "3" therefore lands on the new code and not on the server's own
    // "3".
    server.foldQueueWithNewIds(events({
        R"({"elId":"sv12/3","name":"Mine","code":"2","parentID":"0_0","note":null,"T":"createSecureCode"})",
        R"({"elId":"3","name":"Renamed","date":"2024-03-05T14:07:09.120","T":"editSecureCodeName"})",
    }));
    EXPECT_EQ(bytes(server.toJson().at("secureCodeList")),
              R"([{"id":"3","parentID":"0_0","name":"Theirs","code":"1","note":null},)"
              R"({"id":"5","parentID":"0_0","name":"Renamed","code":"2","note":null}])");
    EXPECT_EQ(server.lastElementID, 5);
    // The counter moved with the renumbering, so the next id handed out does not collide with "5".
    EXPECT_EQ(server.nextElementID(), "6");
}

TEST(RawProSharedVaultContentFold, RenumberedCreationsInsideAQueuedFolderFollowItsNewId) {
    auto server = RawProSharedVaultContent::fromJson(doc(sharedDocument("[]", "[]")));
    // Raising the counter to 9 makes the new ids, 10 and 11, easy to tell from the queued 5 and 6.
    server.lastElementID = 9;
    // The folder must be folded before the account that names it as parent: only then does the
    // table hold 5 to 10, which "sv12/5" needs. The password edit depends in the same way on 6 to
    // 11.
    server.foldQueueWithNewIds(events({
        R"({"elId":"5","name":"F","parentID":"0_0","T":"createFolder"})",
        R"({"elId":"6","name":"M","urls":[],"login":"","pwd":"p","note":null,"totp":null,)"
        R"("parentID":"sv12/5","date":"2024-03-05T14:07:09.120","T":"createInternetAccount"})",
        R"({"elId":"sv12/6","pwd":"q","date":"2024-03-06T00:00:00.000","T":"editInternetAccountPassword"})",
    }));
    EXPECT_EQ(server.folderList[0].id, "10");
    EXPECT_EQ(server.internetAccountList[0].id, "11");
    EXPECT_EQ(server.internetAccountList[0].parentID, "10");
    EXPECT_EQ(server.internetAccountList[0].password, "q");
    // Creation and edit each leave an entry, and both must carry the new id; under "6" they would
    // belong to no account here.
    ASSERT_EQ(server.passwordHistory.size(), 2u);
    EXPECT_EQ(server.passwordHistory[0].elementID, "11");
    EXPECT_EQ(server.passwordHistory[1].elementID, "11");
    EXPECT_EQ(server.lastElementID, 11);
}

TEST(RawProSharedVaultContent, SummaryListsConnectorsThenAccountsThenCodesWithoutSecrets) {
    // Folder, logins, passwords, notes and the code value are filled in so that the exact
    // comparison below would show them if they leaked into the summary.
    const RawProSharedVaultContent content(
        7, {FolderDTO{"1", "Folder", "0_0", false}},
        {InternetAccountDTO{"5",
                            "0_0",
                            "Mail",
                            {"https://user:pw@mail.example.com/inbox?t=1", "http://intranet.local:8080/x"},
                            "ann",
                            "secret-pw",
                            QString("note"),
                            std::nullopt}},
        {ConnectorAccountDTO{
            "6", "0_0", "Shop", "https://shop.example.com/account?token=abc", "bob", "secret-6", std::nullopt, {}}},
        {SecureCodeDTO{"4", "0_0", "Door", "1234", QString("note")}}, {}, false);
    const auto schemeAndHost = [](const QString& url) {
        const QUrl parsed(url);
        return parsed.scheme() + "://" + parsed.host();
    };
    // The connector comes first with a null login although it has "bob", while the account keeps
    // "ann". The folder is not listed.
    EXPECT_EQ(bytes(content.getContentDetailsForServerView(schemeAndHost).toMap()),
              R"({"accounts":[{"id":"6","urls":["https://shop.example.com"],"name":"Shop","login":null},)"
              R"({"id":"5","urls":["https://mail.example.com","http://intranet.local"],"name":"Mail","login":"ann"}],)"
              R"("codes":[{"id":"4","name":"Door"}]})");
}

TEST(RawProSharedVaultContent, StatsCountTheAccountsAndCodesWithTheGivenOccurrences) {
    const RawProSharedVaultContent content(
        0, {},
        {InternetAccountDTO{"1", "0_0", "A", {}, "", "shared", std::nullopt, std::nullopt},
         InternetAccountDTO{"2", "0_0", "B", {}, "", "", std::nullopt, std::nullopt}},
        {}, {SecureCodeDTO{"3", "0_0", "C", "1", std::nullopt}}, {}, std::nullopt);
    // Rates any account as strong, so whatever limits the strong count below must come from
    // getStats itself.
    const auto strong = [](const InternetAccountDTO&, std::optional<int>) {
        return AccountStrengthLevels{AccountStrengthLevels::Entropic::strong, AccountStrengthLevels::Aggregate::green};
    };
    // The occurrence count is supplied from outside: "shared" is used once in this content, yet
    // the 2 in the map makes its account count as duplicated.
    const VaultStats stats = content.getStats({{"shared", 2}}, strong);
    EXPECT_EQ(stats.nbAccounts, 2);
    EXPECT_EQ(stats.nbCodes, 1);
    EXPECT_EQ(stats.nbAccountsWithNoPassword, 1);
    EXPECT_EQ(stats.nbAccountsWithDuplicatedPassword, 1);
    // One and not two: the account with the empty password is left out of the strong count despite
    // the rating callback.
    EXPECT_EQ(stats.nbAccountsStrong, 1);
}

// A counter read from a document may stand below ids its lists hold, or at the top of the
// 64-bit range.
TEST(RawProSharedVaultContent, RepairedIdsAvoidEveryIdOfTheContentAndTheCounterNeverWraps) {
    // Counter 4; the folder holds "5", so the repaired account skips to "6".
    const auto content = RawProSharedVaultContent::fromJson(
        doc(std::string(
                R"({"lastElementID":4,"folderList":[{"id":"5","name":"F","parentID":"0_0","isSharedVault":false}],)") +
            R"("internetAccountList":[)" + accountJson("1", "pa") + "," + accountJson("1", "pb") +
            R"(],"connectorAccountList":[],"secureCodeList":[],"passwordHistory":[]})"));
    // The id has to be free across the lists, not just among the accounts; "5" would have clashed
    // with the folder.
    EXPECT_EQ(content.internetAccountList[1].id, "6");
    EXPECT_EQ(content.lastElementID, 6);

    auto full = RawProSharedVaultContent::fromJson(doc(sharedDocument("[]", "[]")));
    full.lastElementID = std::numeric_limits<std::int64_t>::max();
    // Adding one to the largest 64-bit value would be signed overflow, so the content refuses to
    // hand out an id instead.
    EXPECT_THROW(full.nextElementID(), ContentFoldError);
    EXPECT_THROW(full.foldQueueWithNewIds(events({R"({"elId":"1","name":"F","parentID":"0_0","T":"createFolder"})"})),
                 ContentFoldError);
    // Both failed calls leave the counter where it was, and the folder from the refused queue is
    // not added under its old id either.
    EXPECT_EQ(full.lastElementID, std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(full.folderList.empty());
}

}  // namespace
}  // namespace kelvaro
