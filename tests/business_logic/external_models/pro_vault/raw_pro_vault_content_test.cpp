/*
 * Pins how a vault document is read, repaired, changed and written. Tests build a content object
 * from JSON text, then check its fields or the text it writes back. Reading rejects missing or
 * mistyped keys, keeps unknown top-level keys in place, and resolves repeated record ids by
 * dropping copies or giving out new ids. The counter lastElementIndex ties the id tests together:
 * a fresh id is drawn from it, so a repair shows both in the record and in the counter. Two
 * smaller tests cover merging JSON maps and the password backup record.
 */
#include "business_logic/external_models/pro_vault/raw_pro_vault_content.h"
#include "business_logic/external_models/pro_vault/pro_password_backup.h"
#include "pro_content_test_support.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using testing::bytes;
using testing::doc;
using testing::events;
using testing::keysOf;

// One record of each list in the form the writer gives, an unknown key between "ibanList"
// and "folderList", and a folder map whose order is not sorted.
constexpr std::string_view kGolden =
    R"({"sharingKeyPair":{"public":"UFVC","private":"UFJJVg=="},"lastElementIndex":9,)"
    R"("devicePasswordBackupPublicKeyList":[{"deviceId":"dev-1","publicKey":"UEsx"}],)"
    R"("creditCardList":[{"id":"1","cardTitle":"Visa","cardNumber":"4111","nameOnCard":"ANN",)"
    R"("expiryDate":"2027-03-31T00:00:00.000","postalCode":"75001","cvv":null}],)"
    R"("ibanList":[{"id":"2","ibanTitle":"Bank","ibanNumber":"FR76","bic":"BIC","holderName":"Ann"}],)"
    R"("futureKey":{"n":2.5,"l":[1,null]},)"
    R"("folderList":[{"id":"3","name":"Work","parentID":"0_0","isSharedVault":false}],)"
    R"("secureCodeList":[{"id":"4","parentID":"3","name":"Door","code":"1234","note":null}],)"
    R"("internetAccountList":[{"id":"5","parentID":"0_0","name":"Mail","urls":["https://mail.example.com/in"],)"
    R"("login":"ann","password":"pw-5","note":"n","totpV2":null}],)"
    R"("connectorAccountList":[{"id":"6","parentID":"0_0","name":"Shop","url":"https://shop.example.com/a",)"
    R"("login":"ann","password":"pw-6","note":null,"accountData":[{"type":"email","key":"mail","value":"a@b.c"}]}],)"
    R"("passwordHistory":[{"elementID":"5","password":"pw-5","date":"2024-03-05T14:07:09.120"}],)"
    R"("sharedVaultParentMap":{"7":"3","12":"0_0"}})";

// A document with the given secure codes and internet accounts, the other lists empty;
// `extra` is spliced in before the closing brace.
std::string minimalDocument(std::string_view lastElementIndex, std::string_view codes = "[]",
                            std::string_view accounts = "[]", std::string_view extra = "") {
    // The counter is spliced in as raw JSON, so a caller can pass 7.9 or the int64 maximum
    // unquoted. `extra` must bring its own leading comma because it directly follows the
    // passwordHistory list. The result has no folder map unless `extra` supplies one.
    return std::string(R"({"sharingKeyPair":{"public":"P","private":"S"},"lastElementIndex":)") +
           std::string(lastElementIndex) +
           R"(,"devicePasswordBackupPublicKeyList":[],"creditCardList":[],"ibanList":[],"folderList":[],)" +
           R"("secureCodeList":)" + std::string(codes) + R"(,"internetAccountList":)" + std::string(accounts) +
           R"(,"connectorAccountList":[],"passwordHistory":[])" + std::string(extra) + "}";
}

// The last check compares text, so key order, explicit nulls and number forms count as well as
// values. The folder map lists 7 before 12; a map sorted by text would write "12" first and fail
// here.
TEST(RawProVaultContent, ReadsAndWritesBackTheDocumentByteForByte) {
    const auto content = RawProVaultContent::fromJson(doc(kGolden));
    EXPECT_EQ(content.sharingKeyPair, (Base64KeyPair{"UFVC", "UFJJVg=="}));
    EXPECT_EQ(content.lastElementIndex, 9);
    ASSERT_EQ(content.connectorAccountList.size(), 1u);
    EXPECT_EQ(content.connectorAccountList[0].accountData.size(), 1u);
    ASSERT_TRUE(content.sharedVaultParentMap);
    EXPECT_EQ(content.sharedVaultParentMap->value("12"), QString("0_0"));
    EXPECT_EQ(bytes(content.toJson()), kGolden);
}

// The document starts with one folder and the event adds a second. Writing from the known fields
// alone would lose futureKey or move it, so its position between ibanList and folderList is
// checked along with its nested value.
TEST(RawProVaultContent, UnknownTopLevelKeyKeepsItsPlaceAndValueAfterFolding) {
    auto content = RawProVaultContent::fromJson(doc(kGolden));
    content.applyEvent(testing::ev(R"({"elId":"10","name":"New","parentID":"0_0","T":"createFolder"})"));

    const auto written = content.toJson();
    EXPECT_EQ(keysOf(written),
              (std::vector<std::string>{"sharingKeyPair", "lastElementIndex", "devicePasswordBackupPublicKeyList",
                                        "creditCardList", "ibanList", "futureKey", "folderList", "secureCodeList",
                                        "internetAccountList", "connectorAccountList", "passwordHistory",
                                        "sharedVaultParentMap"}));
    EXPECT_EQ(bytes(written.at("futureKey")), R"({"n":2.5,"l":[1,null]})");
    EXPECT_EQ(written.at("folderList").as_array().size(), 2u);
}

// minimalDocument supplies ten known keys, so zFuture sits at index 10 and the added folder map at
// index 11, twelve in total. Keys that were present keep their place; the missing one cannot be
// given a place among them and goes last.
TEST(RawProVaultContent, KnownKeysTheDocumentLackedAreWrittenLast) {
    // No folder map: read as none, written as null after the unknown key.
    const auto content = RawProVaultContent::fromJson(doc(minimalDocument("0", "[]", "[]", R"(,"zFuture":true)")));
    // An absent map stays distinct from an empty one: absent is written as null, while the content
    // made by empty() writes {}.
    EXPECT_FALSE(content.sharedVaultParentMap);
    const auto written = content.toJson();
    const auto keys = keysOf(written);
    ASSERT_EQ(keys.size(), 12u);
    EXPECT_EQ(keys[10], "zFuture");
    EXPECT_EQ(keys[11], "sharedVaultParentMap");
    EXPECT_TRUE(written.at("sharedVaultParentMap").is_null());
}

// Unlike the top level, a record is written from its known fields only: "color" disappears, while
// the explicit nulls of note and totpV2 remain.
TEST(RawProVaultContent, FieldsANewerVersionAddedInsideARecordAreNotKept) {
    const auto content = RawProVaultContent::fromJson(
        doc(minimalDocument("5", "[]",
                            R"([{"id":"5","parentID":"0_0","name":"Mail","urls":[],"login":"","password":"",)"
                            R"("note":null,"totpV2":null,"color":"red"}])")));
    EXPECT_EQ(bytes(content.toJson().at("internetAccountList")),
              R"([{"id":"5","parentID":"0_0","name":"Mail","urls":[],"login":"","password":"","note":null,)"
              R"("totpV2":null}])");
}

// 7.9 gives 7. The negative value separates truncation from flooring: -0.5 must give 0, where
// flooring would give -1.
TEST(RawProVaultContent, CounterIsAnyNumberTruncatedTowardZero) {
    EXPECT_EQ(RawProVaultContent::fromJson(doc(minimalDocument("7.9"))).lastElementIndex, 7);
    EXPECT_EQ(RawProVaultContent::fromJson(doc(minimalDocument("-0.5"))).lastElementIndex, 0);
}

// Every case damages one spot of the golden document, and the error has to carry the key listed
// with it, so a wrong failure elsewhere in the document does not pass.
TEST(RawProVaultContent, MalformedDocumentsFailWithTheKeyNamed) {
    // The golden text is parsed anew on each call, so the damage of one case cannot reach the
    // next.
    const auto withoutKey = [](std::string_view key) {
        auto object = doc(kGolden);
        object.erase(key);
        return object;
    };
    // `value` is itself JSON, so a text needs its own quotes inside the raw string: "7" with
    // quotes stores a text, while a bare 7 would store a number and make a valid counter.
    const auto withValue = [](std::string_view key, std::string_view value) {
        auto object = doc(kGolden);
        object[key] = json::parse(value);
        return object;
    };
    struct Case {
        const char* name;
        boost::json::object document;
        std::string key;
    };
    // The key is the most specific field name at fault: a numeric private key reports "private",
    // not "sharingKeyPair", and a code record lacking its code reports "code". A bad list element
    // or map value is reported under the list or map that holds it, so {"7":3} gives
    // "sharedVaultParentMap".
    const Case cases[] = {
        {"counter as a text", withValue("lastElementIndex", R"("7")"), "lastElementIndex"},
        {"missing key pair", withoutKey("sharingKeyPair"), "sharingKeyPair"},
        {"private key not a text", withValue("sharingKeyPair", R"({"public":"P","private":3})"), "private"},
        {"key pair not an object", withValue("sharingKeyPair", R"("x")"), "sharingKeyPair"},
        {"missing list", withoutKey("passwordHistory"), "passwordHistory"},
        {"list as null", withValue("ibanList", "null"), "ibanList"},
        {"list element not an object", withValue("folderList", R"(["3"])"), "folderList"},
        {"record missing a field", withValue("secureCodeList", R"([{"id":"4","parentID":"0_0","name":"D"}])"), "code"},
        {"map value not a text", withValue("sharedVaultParentMap", R"({"7":3})"), "sharedVaultParentMap"},
        {"map not an object", withValue("sharedVaultParentMap", R"(["7"])"), "sharedVaultParentMap"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT_THROW would check only the type, so the error is caught by hand to read its key.
        // ADD_FAILURE records the miss and lets the remaining cases run.
        try {
            RawProVaultContent::fromJson(c.document);
            ADD_FAILURE() << "read a malformed document";
        } catch (const JsonFormatError& error) {
            EXPECT_EQ(error.key(), c.key);
        }
    }
}

// Two records with one id are copies when their contents agree, the parent folder left aside.
// Copies collapse into one; otherwise both stay and the later one gets a new id, so no entry is
// lost.
TEST(RawProVaultContent, RepeatedSecureCodeIdsAreDroppedWhenCopiesAndRenumberedOtherwise) {
    const auto read = [](std::string_view codes) {
        return RawProVaultContent::fromJson(doc(minimalDocument("9", codes)));
    };
    const auto copies = read(R"([{"id":"4","parentID":"0_0","name":"D","code":"1","note":"x"},)"
                             R"({"id":"4","parentID":"7","name":"D","code":"1","note":"x"}])");
    // The first copy wins, so the parent is "0_0" and not "7". No id is drawn, which leaves the
    // counter at 9.
    ASSERT_EQ(copies.secureCodeList.size(), 1u);
    EXPECT_EQ(copies.secureCodeList[0].parentID, "0_0");
    EXPECT_EQ(copies.lastElementIndex, 9);

    // Only the notes differ, x against y, and that is enough to keep both. The second record takes
    // 9 + 1 = 10, and the counter moves to 10 with it.
    const auto different = read(R"([{"id":"4","parentID":"0_0","name":"D","code":"1","note":"x"},)"
                                R"({"id":"4","parentID":"0_0","name":"D","code":"1","note":"y"}])");
    ASSERT_EQ(different.secureCodeList.size(), 2u);
    EXPECT_EQ(different.secureCodeList[1].id, "10");
    EXPECT_EQ(different.secureCodeList[1].note, QString("y"));
    EXPECT_EQ(different.lastElementIndex, 10);
}

// The second account swaps its two URLs; the third has another parent and a one-time password the
// first lacks. Neither makes it a different account, so three records become one.
TEST(RawProVaultContent, RepeatedAccountIdsIgnoreUrlOrderParentAndOneTimePassword) {
    const auto content = RawProVaultContent::fromJson(doc(minimalDocument(
        "3", "[]",
        R"([{"id":"5","parentID":"0_0","name":"M","urls":["a","b"],"login":"l","password":"p","note":null,"totpV2":null},)"
        R"({"id":"5","parentID":"0_0","name":"M","urls":["b","a"],"login":"l","password":"p","note":null,"totpV2":null},)"
        R"({"id":"5","parentID":"9","name":"M","urls":["a","b"],"login":"l","password":"p","note":null,)"
        R"("totpV2":{"s":"JBSWY3DP"}}])")));
    EXPECT_EQ(content.internetAccountList.size(), 1u);
    // Dropping copies does not touch the counter, even though the remaining id 5 is already above
    // 3.
    EXPECT_EQ(content.lastElementIndex, 3);
}

// Both lists hold a pair that differs by name, so each needs one fresh id from the shared counter.
// Codes are handled first: starting at 3, the second code gets 4 and the second account gets 5.
// Swapping the order would exchange these ids.
TEST(RawProVaultContent, FreshIdsGoToSecureCodesBeforeInternetAccounts) {
    const auto content = RawProVaultContent::fromJson(doc(minimalDocument(
        "3",
        R"([{"id":"2","parentID":"0_0","name":"A","code":"1","note":null},)"
        R"({"id":"2","parentID":"0_0","name":"B","code":"1","note":null}])",
        R"([{"id":"1","parentID":"0_0","name":"A","urls":[],"login":"","password":"p","note":null,"totpV2":null},)"
        R"({"id":"1","parentID":"0_0","name":"B","urls":[],"login":"","password":"p","note":null,"totpV2":null}])")));
    EXPECT_EQ(content.secureCodeList[1].id, "4");
    EXPECT_EQ(content.internetAccountList[1].id, "5");
    EXPECT_EQ(content.lastElementIndex, 5);
}

// Counting up from the counter is not enough when it lags behind the ids in use. A candidate must
// be free across lists, not just in the list under repair.
TEST(RawProVaultContent, RepairedIdsAvoidEveryIdOfTheContent) {
    // Counter 3 below the ids present: "4" is a code's and "5" an account's id.
    const auto content = RawProVaultContent::fromJson(doc(minimalDocument(
        "3",
        R"([{"id":"2","parentID":"0_0","name":"A","code":"1","note":null},)"
        R"({"id":"2","parentID":"0_0","name":"B","code":"1","note":null},)"
        R"({"id":"4","parentID":"0_0","name":"C","code":"1","note":null}])",
        R"([{"id":"5","parentID":"0_0","name":"A","urls":[],"login":"","password":"p","note":null,"totpV2":null}])")));
    // From counter 3 the candidates 4 and 5 are taken, by a code and an account, so the repeated
    // code gets 6 and the counter ends there.
    EXPECT_EQ(content.secureCodeList[1].id, "6");
    EXPECT_EQ(content.lastElementIndex, 6);

    // This counter is the largest int64, so one more step would overflow; asking for an id has to
    // throw instead of wrapping to a negative number.
    auto full = RawProVaultContent::fromJson(doc(minimalDocument("9223372036854775807")));
    EXPECT_THROW(full.nextElementID(), ContentFoldError);
    // Folding with new ids needs an id for the created folder and meets the same limit. The folder
    // list must still be empty after the throw, so no half-applied event is left behind.
    EXPECT_THROW(full.foldQueueWithNewIds(events({R"({"elId":"1","name":"F","parentID":"0_0","T":"createFolder"})"})),
                 ContentFoldError);
    EXPECT_TRUE(full.folderList.empty());
}

// A fresh content lists the creating device's backup key and writes an empty folder map as {}, not
// null.
TEST(RawProVaultContent, EmptyContentDocumentAndFirstIds) {
    auto content = RawProVaultContent::empty("dev-1", "UEsx", Base64KeyPair{"UFVC", "UFJJVg=="});
    EXPECT_EQ(bytes(content.toJson()),
              R"({"sharingKeyPair":{"public":"UFVC","private":"UFJJVg=="},"lastElementIndex":0,)"
              R"("devicePasswordBackupPublicKeyList":[{"deviceId":"dev-1","publicKey":"UEsx"}],"creditCardList":[],)"
              R"("ibanList":[],"folderList":[],"secureCodeList":[],"internetAccountList":[],)"
              R"("connectorAccountList":[],"passwordHistory":[],"sharedVaultParentMap":{}})");
    // The counter holds the last id given out, not the next one: from 0 the first call returns
    // "1", the second "2", and 2 is what gets written.
    EXPECT_EQ(content.nextElementID(), "1");
    EXPECT_EQ(content.nextElementID(), "2");
    EXPECT_EQ(content.toJson().at("lastElementIndex").as_int64(), 2);
}

// Values of the second map win, but shared keys keep their place from the first: a becomes 10 and
// stays in front although the second map names it last. b is untouched, and d, new to the base,
// goes to the end.
TEST(RawProVaultContent, MergeKeepsBaseOrderAndAppendsNewKeys) {
    const auto merged =
        rawProVaultContentMergeMaps(doc(R"({"a":1,"b":{"x":1},"c":3})"), doc(R"({"c":30,"d":40,"a":10})"));
    EXPECT_EQ(bytes(merged), R"({"a":10,"b":{"x":1},"c":30,"d":40})");
}

// The JSON form must carry the sealed password, while the text form, which may end up in a log,
// must leave it out.
TEST(ProPasswordBackup, WritesTheSealedPasswordAndDeviceAndHidesThePasswordInText) {
    const ProPasswordBackup backup{"c2VhbGVk", "dev-1"};
    EXPECT_EQ(bytes(backup.toJson()), R"({"encryptedPassword":"c2VhbGVk","deviceId":"dev-1"})");
    EXPECT_FALSE(backup.toString().contains("c2VhbGVk"));
}

}  // namespace
}  // namespace kelvaro
