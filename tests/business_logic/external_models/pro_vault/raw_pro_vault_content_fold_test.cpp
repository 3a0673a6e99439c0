/*
 * Exercises how a pro vault's content changes when events are applied to it, singly through
 * applyEvent, as a queue through foldQueue, or with fresh ids through foldQueueWithNewIds. Nearly
 * all tests parse the same JSON fixture into their own copy, apply events parsed from JSON text,
 * then compare fields or the serialized result. Because many checks compare serialized text, they
 * pin field order and null values as well as the data. The later tests cover what survives a
 * failing event, replay of a queue, and renumbering of queued creations on top of a server copy.
 */
#include "../events/event_fixtures.h"
#include "business_logic/external_models/pro_vault/raw_pro_vault_content.h"
#include "pro_content_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace kelvaro {
namespace {

using testing::bytes;
using testing::doc;
using testing::ev;
using testing::events;

// A JSON member without braces, key included, so that it can be spliced between other members.
// Tests that check recorded history dates spell the same timestamp out in their events.
constexpr std::string_view kDate = R"("date":"2024-03-05T14:07:09.120")";

// One element of each list, the counter at 9, no folder map.
constexpr std::string_view kBase =
    R"({"sharingKeyPair":{"public":"P","private":"S"},"lastElementIndex":9,"devicePasswordBackupPublicKeyList":[],)"
    R"("creditCardList":[{"id":"1","cardTitle":"Visa","cardNumber":"4111","nameOnCard":"ANN",)"
    R"("expiryDate":"2027-03-31T00:00:00.000","postalCode":"75001","cvv":"123"}],)"
    R"("ibanList":[{"id":"2","ibanTitle":"Bank","ibanNumber":"FR76","bic":"BIC","holderName":"Ann"}],)"
    R"("folderList":[{"id":"3","name":"Work","parentID":"0_0","isSharedVault":false}],)"
    R"("secureCodeList":[{"id":"4","parentID":"3","name":"Door","code":"1234","note":"n"}],)"
    R"("internetAccountList":[{"id":"5","parentID":"3","name":"Mail","urls":["https://a"],"login":"ann",)"
    R"("password":"pw","note":"n","totpV2":{"s":"JBSWY3DP"}}],)"
    R"("connectorAccountList":[{"id":"6","parentID":"0_0","name":"Shop","url":"https://s","login":"ann",)"
    R"("password":"pw6","note":"n","accountData":[]}],)"
    R"("passwordHistory":[{"elementID":"5","password":"pw","date":"2024-01-01T00:00:00.000"}]})";

// Parses the fixture anew on each call, so a test can mutate its copy freely. Ids 1 to 6 are
// spread over the lists without repeats, and the counter at 9 lies above them. Events here can
// therefore create "7" or "8" without a clash, while a renumbered creation starts at "10".
RawProVaultContent base() {
    return RawProVaultContent::fromJson(doc(kBase));
}

// Applies one event to a fresh fixture and returns the text of a single list. Effects on other
// lists go unseen here, which is why password history has tests of its own.
std::string listAfter(const std::string& event, const char* list) {
    auto content = base();
    content.applyEvent(ev(event));
    return bytes(content.toJson().at(list));
}

// Completes a dated event from its specific members. For example, the members
// "elId":"2","bic":"NEWBIC" with tag editIbanBic become
// {"elId":"2","bic":"NEWBIC","date":"2024-03-05T14:07:09.120","T":"editIbanBic"}. The fields must
// hold at least one member, without a trailing comma, and nothing is escaped, or the result is not
// valid JSON.
std::string withDate(std::string_view fields, std::string_view tag) {
    return "{" + std::string(fields) + "," + std::string(kDate) + R"(,"T":")" + std::string(tag) + "\"}";
}

// Table of creations, edits, moves and deletions, each run against its own fixture so that the
// rows don't depend on their order.
TEST(RawProVaultContentFold, EachElementKindChangesItsList) {
    struct Case {
        std::string event;
        // Key of the list in the serialized content, which must exist there because it is looked
        // up with at().
        const char* list;
        // The complete list after the event, neighbours included, so a change to the wrong element
        // or a lost one shows up too.
        std::string expected;
    };
    // Event members and stored members differ in name and order: elId becomes id, pwd becomes
    // password and totp becomes totpV2. A null in an event is stored as null, not dropped. A
    // created folder gets isSharedVault false although its event doesn't say so. Creations append
    // after the existing element, and the edit aimed at the absent id "99" leaves the list as it
    // was without an error.
    const Case cases[] = {
        {R"({"elId":"7","name":"Safe","code":"9","parentID":"3","note":null,"T":"createSecureCode"})", "secureCodeList",
         R"([{"id":"4","parentID":"3","name":"Door","code":"1234","note":"n"},)"
         R"({"id":"7","parentID":"3","name":"Safe","code":"9","note":null}])"},
        {R"({"elId":"4","T":"deleteSecureCode"})", "secureCodeList", "[]"},
        {withDate(R"("elId":"4","note":null)", "editSecureCodeNote"), "secureCodeList",
         R"([{"id":"4","parentID":"3","name":"Door","code":"1234","note":null}])"},
        {withDate(R"("elId":"4","parentID":"0_0")", "moveSecureCode"), "secureCodeList",
         R"([{"id":"4","parentID":"0_0","name":"Door","code":"1234","note":"n"}])"},
        {withDate(R"("elId":"5","totp":null)", "editInternetAccountTotp"), "internetAccountList",
         R"([{"id":"5","parentID":"3","name":"Mail","urls":["https://a"],"login":"ann","password":"pw","note":"n",)"
         R"("totpV2":null}])"},
        {withDate(R"("elId":"5","urls":["https://b","https://c"])", "editInternetAccountUrls"), "internetAccountList",
         R"([{"id":"5","parentID":"3","name":"Mail","urls":["https://b","https://c"],"login":"ann","password":"pw",)"
         R"("note":"n","totpV2":{"s":"JBSWY3DP"}}])"},
        {R"({"elId":"7","name":"Api","url":"https://x","login":"l","pwd":"p","note":null,"parentID":"3",)"
         R"("date":"2024-03-05T14:07:09.120","accountData":[{"k":"v"}],"T":"createConnectorAccount"})",
         "connectorAccountList",
         R"([{"id":"6","parentID":"0_0","name":"Shop","url":"https://s","login":"ann","password":"pw6","note":"n",)"
         R"("accountData":[]},{"id":"7","parentID":"3","name":"Api","url":"https://x","login":"l","password":"p",)"
         R"("note":null,"accountData":[{"k":"v"}]}])"},
        {withDate(R"("elId":"6","accountData":[{"k":"w"}])", "editConnectorAccountData"), "connectorAccountList",
         R"([{"id":"6","parentID":"0_0","name":"Shop","url":"https://s","login":"ann","password":"pw6","note":"n",)"
         R"("accountData":[{"k":"w"}]}])"},
        {R"({"elId":"7","name":"Home","parentID":"3","T":"createFolder"})", "folderList",
         R"([{"id":"3","name":"Work","parentID":"0_0","isSharedVault":false},)"
         R"({"id":"7","name":"Home","parentID":"3","isSharedVault":false}])"},
        {withDate(R"("elId":"3","name":"Job")", "editFolder"), "folderList",
         R"([{"id":"3","name":"Job","parentID":"0_0","isSharedVault":false}])"},
        {R"({"elId":"7","ibanTitle":"T","ibanNumber":"N","bic":"B","holderName":"H","T":"createIban"})", "ibanList",
         R"([{"id":"2","ibanTitle":"Bank","ibanNumber":"FR76","bic":"BIC","holderName":"Ann"},)"
         R"({"id":"7","ibanTitle":"T","ibanNumber":"N","bic":"B","holderName":"H"}])"},
        {withDate(R"("elId":"2","bic":"NEWBIC")", "editIbanBic"), "ibanList",
         R"([{"id":"2","ibanTitle":"Bank","ibanNumber":"FR76","bic":"NEWBIC","holderName":"Ann"}])"},
        {withDate(R"("elId":"99","ibanTitle":"X")", "editIbanTitle"), "ibanList",
         R"([{"id":"2","ibanTitle":"Bank","ibanNumber":"FR76","bic":"BIC","holderName":"Ann"}])"},
        {R"({"elId":"2","T":"deleteIban"})", "ibanList", "[]"},
        // The card's expiry date, not the event's date.
        {withDate(R"("elId":"1","expiryDate":"2030-01-31T00:00:00.000")", "editCreditCardExpiryDate"), "creditCardList",
         R"([{"id":"1","cardTitle":"Visa","cardNumber":"4111","nameOnCard":"ANN",)"
         R"("expiryDate":"2030-01-31T00:00:00.000","postalCode":"75001","cvv":"123"}])"},
        {withDate(R"("elId":"1","cvv":null)", "editCreditCardCvv"), "creditCardList",
         R"([{"id":"1","cardTitle":"Visa","cardNumber":"4111","nameOnCard":"ANN",)"
         R"("expiryDate":"2027-03-31T00:00:00.000","postalCode":"75001","cvv":null}])"},
        {R"({"elId":"8","cardTitle":"MC","cardNumber":"5500","nameOnCard":"B","expiryDate":"2028-02-29T00:00:00.000",)"
         R"("postalCode":"1000","cvv":null,"T":"createCreditCard"})",
         "creditCardList",
         R"([{"id":"1","cardTitle":"Visa","cardNumber":"4111","nameOnCard":"ANN",)"
         R"("expiryDate":"2027-03-31T00:00:00.000","postalCode":"75001","cvv":"123"},{"id":"8","cardTitle":"MC",)"
         R"("cardNumber":"5500","nameOnCard":"B","expiryDate":"2028-02-29T00:00:00.000","postalCode":"1000",)"
         R"("cvv":null}])"},
    };
    for (const auto& c : cases) {
        // Prints the event text with a failure, since all rows share the same assertion below.
        SCOPED_TRACE(c.event);
        EXPECT_EQ(listAfter(c.event, c.list), c.expected);
    }
}

// Reusing an id must neither add a second element nor overwrite fields of the first, even when
// every other value in the event differs.
TEST(RawProVaultContentFold, CreationOfAPresentIdIsIgnoredWholly) {
    auto content = base();
    // The whole document is the reference, so a side effect in any list would be caught, not just
    // one in the list concerned.
    const std::string before = bytes(content.toJson());
    content.applyEvent(
        ev(R"({"elId":"4","name":"Other","code":"0","parentID":"0_0","note":null,"T":"createSecureCode"})"));
    content.applyEvent(ev(R"({"elId":"3","name":"Other","parentID":"0_0","T":"createFolder"})"));
    // Nor does a present account get a second history entry.
    content.applyEvent(ev(R"({"elId":"5","name":"M","urls":[],"login":"","pwd":"new","note":null,"totp":null,)"
                          R"("parentID":"0_0","date":"2024-03-05T14:07:09.120","T":"createInternetAccount"})"));
    EXPECT_EQ(bytes(content.toJson()), before);
}

// The first application adds both the account and a history entry dated by the event. The second
// finds id "7" present and must add neither.
TEST(RawProVaultContentFold, AccountCreationRecordsItsPasswordOnce) {
    auto content = base();
    const auto create = ev(R"({"elId":"7","name":"M","urls":[],"login":"","pwd":"p7","note":null,"totp":null,)"
                           R"("parentID":"0_0","date":"2024-03-05T14:07:09.120","T":"createInternetAccount"})");
    content.applyEvent(create);
    // Same event object again, as happens when a queue is replayed.
    content.applyEvent(create);
    EXPECT_EQ(content.internetAccountList.size(), 2u);
    EXPECT_EQ(bytes(content.toJson().at("passwordHistory")),
              R"([{"elementID":"5","password":"pw","date":"2024-01-01T00:00:00.000"},)"
              R"({"elementID":"7","password":"p7","date":"2024-03-05T14:07:09.120"}])");
}

// History grows by date: the fixture's one entry becomes two after the first edit, stays at two
// when the identical edit is repeated, and becomes three with a later date.
TEST(RawProVaultContentFold, PasswordEditRecordsHistoryOncePerDateAndEvenWithoutAccount) {
    auto content = base();
    // Id and date vary while the password stays "new", so the date alone decides whether a
    // repeated edit of account "5" adds an entry.
    const auto edit = [](const char* id, const char* date) {
        return ev(std::string(R"({"elId":")") + id + R"(","pwd":"new","date":")" + date +
                  R"(","T":"editInternetAccountPassword"})");
    };
    content.applyEvent(edit("5", "2024-03-05T14:07:09.120"));
    content.applyEvent(edit("5", "2024-03-05T14:07:09.120"));
    EXPECT_EQ(content.passwordHistory.size(), 2u);
    content.applyEvent(edit("5", "2024-03-06T00:00:00.000"));
    EXPECT_EQ(content.passwordHistory.size(), 3u);
    EXPECT_EQ(content.internetAccountList[0].password, "new");

    // An account deleted meanwhile: the entry is recorded, then its deletion clears it.
    content.applyEvent(edit("8", "2024-03-05T14:07:09.120"));
    // The fixture has no account "8", so this entry can only come from the edit itself, not from a
    // change to an account.
    EXPECT_EQ(content.passwordHistory.back().elementID, "8");
    content.applyEvent(ev(R"({"elId":"8","T":"deleteInternetAccount"})"));
    // Three entries belong to "5" by now, the fixture's and two edits. Removing the account must
    // clear them all for the history to end up empty.
    content.applyEvent(ev(R"({"elId":"5","T":"deleteInternetAccount"})"));
    EXPECT_TRUE(content.passwordHistory.empty());
    EXPECT_TRUE(content.internetAccountList.empty());
}

// Folder deletion doesn't cascade: the children stay in their lists and still name the removed
// folder "3" as parent, so code that walks parents must cope with an id that no folder has.
TEST(RawProVaultContentFold, DeletingAFolderLeavesItsChildren) {
    auto content = base();
    content.applyEvent(ev(R"({"elId":"3","T":"deleteFolder"})"));
    EXPECT_TRUE(content.folderList.empty());
    EXPECT_EQ(content.secureCodeList[0].parentID, "3");
    EXPECT_EQ(content.internetAccountList[0].parentID, "3");
}

TEST(RawProVaultContentFold, MovingASharedVaultCreatesTheMissingMapAndIgnoresTheRemapTable) {
    auto content = base();
    // The map is optional and absent from the fixture. Stopping here if it were set keeps the next
    // check meaningful, since that one is about the map being created on demand.
    ASSERT_FALSE(content.sharedVaultParentMap);
    // The table would turn "3" into "30" and "12" into "120". The result must still read "12":"3",
    // so neither the shared vault id nor the folder id of this event is translated.
    content.applyEvent(ev(R"({"sharedVaultId":"12","elId":"3","T":"moveSharedVaultIntoFolder"})"),
                       IdRemapTable{{"3", "30"}, {"12", "120"}});
    EXPECT_EQ(bytes(content.toJson().at("sharedVaultParentMap")), R"({"12":"3"})");
    content.applyEvent(ev(R"({"sharedVaultId":"7","elId":"0_0","T":"moveSharedVaultIntoFolder"})"));
    // A second move of "12" replaces its value "3" in the map instead of adding another entry.
    content.applyEvent(ev(R"({"sharedVaultId":"12","elId":"0_0","T":"moveSharedVaultIntoFolder"})"));
    EXPECT_EQ(bytes(content.toJson().at("sharedVaultParentMap")), R"({"12":"0_0","7":"0_0"})");
}

// Runs one fixture event of each kind against a fresh vault and sorts the outcomes: kinds that
// must throw with an exact text, kinds that must be accepted without effect, and the rest, which
// need only be accepted.
TEST(RawProVaultContentFold, KindsAProVaultCannotHoldFailWithTheirTextAndChangeNothing) {
    // Texts are compared exactly, so rewording a message in the fold code means changing it here
    // as well.
    const std::map<std::string, std::string> failures = {
        {"generatePasswordBackupKey", "Cannot generate password backup key on a pro vault"},
        {"addDevice", "Cannot add a device on a pro vault"},
        {"updateMasterPassword", "Cannot update master password on a pro vault"},
        {"removeDevice", "Cannot remove a device on a pro vault"},
        {"createSharedVault", "No shared vault event on a pro vault"},
        {"sharedVaultEditName", "No shared vault event on a pro vault"},
        {"sharedVaultAddRecipient", "No shared vault event on a pro vault"},
        {"sharedVaultRemoveRecipient", "No shared vault event on a pro vault"},
        {"dropSharedVault", "No shared vault event on a pro vault"},
        {"giveSharedVaultOwnership", "No PERSO shared vault event on a PRO shared vault"},
        {"removeSharedVaultOwnership", "No PERSO shared vault event on a PRO shared vault"},
    };
    // These kinds share one message, which is filled in below instead of being repeated in the
    // map.
    const std::set<std::string> contactKinds = {
        "addTrustedContact", "editTrustedContactName", "confirmTrustedContact", "dropTrustedContact",
        "myDataBackup",      "cancelMyDataBackup",     "contactDataBackup",     "cancelContactDataBackup",
        "myPasswordBackup",  "cancelMyPasswordBackup", "contactPasswordBackup", "cancelContactPasswordBackup"};
    // Accepted silently, unlike the kinds above: they must not throw, and the content must stay
    // byte for byte the same.
    const std::set<std::string> unchanged = {"sharedVaultSetUniqueElement", "unknownEvent"};

    const auto lines = testing::eventFixtureLines();
    // Ties the fixtures to the number of event kinds, so adding a kind without a fixture line
    // stops the test here.
    ASSERT_EQ(lines.size(), KelvaroEvent::kindCount);
    int failed = 0;
    for (const auto& line : lines) {
        const KelvaroEvent event = KelvaroEvent::fromJson(doc(line));
        const std::string tag(event.kindTag());
        SCOPED_TRACE(tag);
        // A new copy for each kind, so that accepted events don't alter the starting point of
        // later ones.
        auto content = base();
        const std::string before = bytes(content.toJson());
        // Stays empty for kinds that should be accepted. An unexpected throw then fails on its
        // message, and a missing throw fails on the non-empty expectation.
        std::string expected;
        if (failures.count(tag)) expected = failures.at(tag);
        if (contactKinds.count(tag)) expected = "No trusted contact on a pro vault";
        try {
            content.applyEvent(event);
            EXPECT_EQ(expected, "") << "folded";
            if (unchanged.count(tag)) {
                EXPECT_EQ(bytes(content.toJson()), before);
            }
        } catch (const ContentFoldError& error) {
            ++failed;
            EXPECT_EQ(error.what(), expected);
            // The refusal has to come before any change, since the caller keeps using the same
            // object after the exception.
            EXPECT_EQ(bytes(content.toJson()), before);
        }
    }
    // The 11 kinds in the map plus the 12 contact kinds. The total also catches a listed tag that
    // no fixture line produced, which the loop alone would miss.
    EXPECT_EQ(failed, 23);
}

// A queue is applied in order and stops at the first failure, without rolling back. Callers that
// need all or nothing must fold into a copy.
TEST(RawProVaultContentFold, AFailingEventKeepsTheEffectsOfTheEventsBeforeIt) {
    auto content = base();
    const auto queue = events({R"({"elId":"10","name":"Before","parentID":"0_0","T":"createFolder"})",
                               R"({"deviceIndex":3,"name":"PC","appVersion":"6.0.0",)"
                               R"("date":"2024-03-05T14:07:09.120","T":"addDevice"})",
                               R"({"elId":"11","name":"After","parentID":"0_0","T":"createFolder"})"});
    EXPECT_THROW(content.foldQueue(queue), ContentFoldError);
    // "Work" from the fixture and "Before" make two; "After" follows the failing event and is
    // never reached.
    ASSERT_EQ(content.folderList.size(), 2u);
    EXPECT_EQ(content.folderList[1].name, "Before");
}

// Replay must be harmless for a queue that mixes creations, edits, moves and deletions. On the
// second pass the creations meet ids already present, the deletion finds nothing, and the edits
// write the values already there.
TEST(RawProVaultContentFold, FoldingAQueueTwiceEqualsFoldingItOnce) {
    const auto queue = events({
        R"({"elId":"10","name":"F","parentID":"3","T":"createFolder"})",
        R"({"elId":"11","name":"M","urls":["https://m"],"login":"l","pwd":"p1","note":null,"totp":null,)"
        R"("parentID":"10","date":"2024-03-05T14:07:09.120","T":"createInternetAccount"})",
        R"({"elId":"11","pwd":"p2","date":"2024-03-06T10:00:00.000","T":"editInternetAccountPassword"})",
        R"({"elId":"5","pwd":"p3","date":"2024-03-06T10:00:00.000","T":"editInternetAccountPassword"})",
        R"({"elId":"4","parentID":"10","date":"2024-03-06T10:00:00.000","T":"moveSecureCode"})",
        R"({"elId":"1","T":"deleteCreditCard"})",
        R"({"elId":"12","ibanTitle":"T","ibanNumber":"N","bic":"B","holderName":"H","T":"createIban"})",
        R"({"elId":"12","ibanTitle":"T2","date":"2024-03-06T10:00:00.000","T":"editIbanTitle"})",
        R"({"sharedVaultId":"12","elId":"10","T":"moveSharedVaultIntoFolder"})",
    });
    auto once = base();
    once.foldQueue(queue);
    auto twice = base();
    twice.foldQueue(queue);
    twice.foldQueue(queue);
    EXPECT_EQ(bytes(twice.toJson()), bytes(once.toJson()));
    // One entry from the fixture, one from creating account "11", and one for each of the two
    // password edits. As both documents are equal, the replay added none.
    EXPECT_EQ(once.passwordHistory.size(), 4u);
}

// Ids chosen on a device can collide with ids the server copy already uses, so creations are
// renumbered from the server's counter and later events in the queue follow the new ids.
TEST(RawProVaultContentFold, QueuedCreationsOverANewerServerCopyTakeTheNextIds) {
    // The server copy already holds a folder "5" that another device created.
    auto server = RawProVaultContent::fromJson(doc(
        R"({"sharingKeyPair":{"public":"P","private":"S"},"lastElementIndex":9,"devicePasswordBackupPublicKeyList":[],)"
        R"("creditCardList":[],"ibanList":[],"folderList":[{"id":"5","name":"Theirs","parentID":"0_0",)"
        R"("isSharedVault":false}],"secureCodeList":[],"internetAccountList":[],"connectorAccountList":[],)"
        R"("passwordHistory":[]})"));
    // With the counter at 9, the folder created as "5" becomes "10" and the code created as "6"
    // becomes "11". The code's parent "5" is rewritten to "10", and the rename of "5" reaches
    // "Mine". Without that mapping, both would hit the other device's folder "5".
    server.foldQueueWithNewIds(events({
        R"({"elId":"5","name":"Mine","parentID":"0_0","T":"createFolder"})",
        R"({"elId":"6","name":"Code","code":"1","parentID":"5","note":null,"T":"createSecureCode"})",
        R"({"elId":"5","name":"Renamed","date":"2024-03-05T14:07:09.120","T":"editFolder"})",
    }));
    EXPECT_EQ(bytes(server.toJson().at("folderList")),
              R"([{"id":"5","name":"Theirs","parentID":"0_0","isSharedVault":false},)"
              R"({"id":"10","name":"Renamed","parentID":"0_0","isSharedVault":false}])");
    EXPECT_EQ(bytes(server.toJson().at("secureCodeList")),
              R"([{"id":"11","parentID":"10","name":"Code","code":"1","note":null}])");
    // The counter ends at the last id handed out, so the next element gets "12".
    EXPECT_EQ(server.lastElementIndex, 11);
    EXPECT_EQ(server.nextElementID(), "12");
}

// An id that the queue didn't create refers to an element the server already has, so it passes
// through untranslated and uses up no number.
TEST(RawProVaultContentFold, AQueueWithoutCreationsKeepsTheServerCounterAndIds) {
    auto server = base();
    server.foldQueueWithNewIds(events({R"({"elId":"4","name":"Gate","date":"2024-03-05T14:07:09.120",)"
                                       R"("T":"editSecureCodeName"})"}));
    EXPECT_EQ(server.lastElementIndex, 9);
    EXPECT_EQ(server.secureCodeList[0].id, "4");
    EXPECT_EQ(server.secureCodeList[0].name, "Gate");
}

// The folder takes "10" before removeDevice throws, and it stays in the list. The counter must
// already have moved on by then, or the next creation would be given "10" a second time.
TEST(RawProVaultContentFold, AFailureDuringRenumberingLeavesTheCounterAboveTheIdsTaken) {
    auto server = base();
    EXPECT_THROW(server.foldQueueWithNewIds(events({
                     R"({"elId":"5","name":"Mine","parentID":"0_0","T":"createFolder"})",
                     R"({"index":2,"T":"removeDevice"})",
                 })),
                 ContentFoldError);
    EXPECT_EQ(server.folderList.back().id, "10");
    EXPECT_EQ(server.nextElementID(), "11");
}

}  // namespace
}  // namespace kelvaro
