/*
 * Checks the vault's record types through their JSON form, equality, hash, printed text and, for
 * password history, their construction from events. Most tests push literal text through objectOf
 * and a record's fromJson, then compare what toJson writes as text, so key order and null handling
 * count as much as the values. Malformed input has to fail with an exception that doesn't reveal
 * what was read. The last checks run at compile time and decide which events can give a history
 * entry.
 */
#include "business_logic/external_models/elements/connector_account_dto.h"
#include "business_logic/external_models/elements/credit_card_dto.h"
#include "business_logic/external_models/elements/device_password_backup_public_key.h"
#include "business_logic/external_models/elements/folder_dto.h"
#include "business_logic/external_models/elements/iban_dto.h"
#include "business_logic/external_models/elements/internet_account_dto.h"
#include "business_logic/external_models/elements/password_history_entry.h"
#include "business_logic/external_models/elements/secure_code_dto.h"
#include "business_logic/external_models/events/credential_events.h"
#include "business_logic/external_models/events/kelvaro_event.h"
#include "foundation/json_io.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kelvaro {
namespace {

boost::json::object objectOf(const std::string& text) {
    return json::parse(text).as_object();
}

// Goes from text to record and back with the record's own fromJson and toJson, so a key that
// either side drops, renames or moves shows up in the result.
template <class Record>
std::string roundTrip(const std::string& text) {
    return json::write(Record::fromJson(objectOf(text)).toJson());
}

// The std::function hides the record type, which lets one table hold rows for unrelated records.
struct RoundTripCase {
    const char* name;
    std::function<std::string(const std::string&)> roundTrip;
    std::string text;
};

// Reading then writing gives the same bytes: every key, in declaration order.
TEST(ElementRecordsTest, ReadingThenWritingGivesTheSameText) {
    // Each text must already be in the form the writer gives: compact, keys in field order, null
    // spelled out for an absent note, totpV2 or cvv. Any other spelling would fail the comparison
    // even if the record were read correctly.
    const RoundTripCase cases[] = {
        {"internet account", roundTrip<InternetAccountDTO>,
         R"({"id":"7","parentID":"0_0","name":"Mail","urls":["https://mail.example.com","b.org"],)"
         R"("login":"ann@example.com","password":"s3cret","note":"n","totpV2":{"s":"JBSWY3DP","a":"SHA256","d":8,"p":60}})"},
        {"internet account without options", roundTrip<InternetAccountDTO>,
         R"({"id":"7","parentID":"3","name":"","urls":[],"login":"","password":"","note":null,"totpV2":null})"},
        {"connector account", roundTrip<ConnectorAccountDTO>,
         R"({"id":"8","parentID":"0_0","name":"Shop","url":"https://shop.example","login":"ann","password":"pw",)"
         R"("note":null,"accountData":[{"z":1,"a":{"deep":[1,2.5,"x",null]},"m":true},{}]})"},
        {"secure code", roundTrip<SecureCodeDTO>,
         R"({"id":"9","parentID":"0_0","name":"Door","code":"1234","note":"back door"})"},
        {"folder", roundTrip<FolderDTO>, R"({"id":"2","name":"Work","parentID":"0_0","isSharedVault":true})"},
        {"iban", roundTrip<IbanDTO>,
         R"({"id":"4","ibanTitle":"Bank","ibanNumber":"FR7630006000011234567890189","bic":"AGRIFRPP","holderName":"Ann"})"},
        {"credit card", roundTrip<CreditCardDTO>,
         R"({"id":"5","cardTitle":"Visa","cardNumber":"4111111111111111","nameOnCard":"ANN",)"
         R"("expiryDate":"2027-03-31T00:00:00.000","postalCode":"75001","cvv":"123"})"},
        {"credit card in UTC with microseconds", roundTrip<CreditCardDTO>,
         R"({"id":"5","cardTitle":"","cardNumber":"","nameOnCard":"",)"
         R"("expiryDate":"2027-03-31T10:11:12.345678Z","postalCode":"","cvv":null})"},
        {"password history entry", roundTrip<PasswordHistoryEntry>,
         R"({"elementID":"7","password":"old","date":"2024-03-05T14:07:09.120345"})"},
        {"device password backup key", roundTrip<DevicePasswordBackupPublicKey>,
         R"({"deviceId":"dev-1","publicKey":"q83vEjRWeJA="})"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.roundTrip(c.text), c.text) << c.name;
}

TEST(ElementRecordsTest, MissingOptionalKeysAreWrittenBack) {
    // The keys come in reverse order with an unknown "extra" among them. The written text below
    // shows that the record fixes the order and that "extra" is dropped.
    const auto account = InternetAccountDTO::fromJson(
        objectOf(R"({"password":"p","login":"l","urls":["u"],"name":"n","parentID":"0_0","id":"1","extra":5})"));
    EXPECT_FALSE(account.note);
    EXPECT_FALSE(account.totpV2);
    EXPECT_EQ(
        json::write(account.toJson()),
        R"({"id":"1","parentID":"0_0","name":"n","urls":["u"],"login":"l","password":"p","note":null,"totpV2":null})");

    // A missing flag and a null one both read as false, and false is then written out, so after
    // one round trip the key is present with a real boolean.
    for (const char* text : {R"({"id":"2","name":"Work","parentID":"0_0"})",
                             R"({"id":"2","name":"Work","parentID":"0_0","isSharedVault":null})"}) {
        const auto folder = FolderDTO::fromJson(objectOf(text));
        EXPECT_FALSE(folder.isSharedVault) << text;
        EXPECT_EQ(json::write(folder.toJson()), R"({"id":"2","name":"Work","parentID":"0_0","isSharedVault":false})");
    }

    // A date without a time reads as local midnight, and a card without "cvv" is valid.
    const auto card = CreditCardDTO::fromJson(objectOf(
        R"({"id":"5","cardTitle":"t","cardNumber":"n","nameOnCard":"a","expiryDate":"2027-03-31","postalCode":"p"})"));
    EXPECT_FALSE(card.cvv);
    EXPECT_EQ(card.expiryDate, DateTime::local(2027, 3, 31));
}

TEST(ElementRecordsTest, MalformedObjectsFailWithAFormatError) {
    using Reader = std::function<void(const boost::json::object&)>;
    // These wrappers give every fromJson the same signature so that the table can mix record
    // types. The records are thrown away because only the exception matters here.
    const Reader account = [](const auto& o) { InternetAccountDTO::fromJson(o); };
    const Reader connector = [](const auto& o) { ConnectorAccountDTO::fromJson(o); };
    const Reader code = [](const auto& o) { SecureCodeDTO::fromJson(o); };
    const Reader folder = [](const auto& o) { FolderDTO::fromJson(o); };
    const Reader iban = [](const auto& o) { IbanDTO::fromJson(o); };
    const Reader card = [](const auto& o) { CreditCardDTO::fromJson(o); };
    const Reader history = [](const auto& o) { PasswordHistoryEntry::fromJson(o); };
    const Reader backupKey = [](const auto& o) { DevicePasswordBackupPublicKey::fromJson(o); };
    // Each of these strings leaves out the required key that its rows test: "urls" for accounts,
    // "accountData" for connectors and "expiryDate" for cards. A row's failure then comes from the
    // part it appends or omits, not from another gap.
    const std::string accountKeys = R"("id":"1","parentID":"0_0","name":"n","login":"l","password":"p")";
    const std::string connectorKeys = R"("id":"1","parentID":"0_0","name":"n","url":"u","login":"l","password":"p")";
    const std::string cardKeys = R"("id":"5","cardTitle":"t","cardNumber":"n","nameOnCard":"a","postalCode":"p")";
    const struct {
        const char* name;
        Reader read;
        std::string text;
    } cases[] = {
        {"account without urls", account, "{" + accountKeys + "}"},
        {"account with a number in urls", account, "{" + accountKeys + R"(,"urls":["a",3]})"},
        {"account with urls as text", account, "{" + accountKeys + R"(,"urls":"a"})"},
        {"account with a null password", account,
         R"({"id":"1","parentID":"0_0","name":"n","login":"l",)"
         R"("password":null,"urls":[]})"},
        {"account with a numeric note", account, "{" + accountKeys + R"(,"urls":[],"note":5})"},
        {"account with a descriptor that is not an object", account, "{" + accountKeys + R"(,"urls":[],"totpV2":"x"})"},
        {"account with a descriptor without secret", account, "{" + accountKeys + R"(,"urls":[],"totpV2":{"d":6}})"},
        {"connector without data", connector, "{" + connectorKeys + "}"},
        {"connector with a text in its data", connector, "{" + connectorKeys + R"(,"accountData":[{},"x"]})"},
        {"code without code", code, R"({"id":"1","parentID":"0_0","name":"n"})"},
        {"folder with a text flag", folder, R"({"id":"2","name":"w","parentID":"0_0","isSharedVault":"true"})"},
        {"iban without bic", iban, R"({"id":"4","ibanTitle":"b","ibanNumber":"x","holderName":"a"})"},
        {"card whose expiry is not a date", card, "{" + cardKeys + R"(,"expiryDate":"31/03/2027"})"},
        {"card whose expiry is a number", card, "{" + cardKeys + R"(,"expiryDate":20270331})"},
        {"history entry without date", history, R"({"elementID":"7","password":"p"})"},
        {"backup key with a numeric device", backupKey, R"({"deviceId":1,"publicKey":"k"})"},
    };
    for (const auto& c : cases) {
        boost::json::object object;
        // Parsing is kept apart from reading. If the row's text were not valid JSON the test would
        // stop here, so the exception expected next has to come from the record's reader.
        ASSERT_NO_THROW(object = objectOf(c.text)) << c.name;
        EXPECT_THROW(c.read(object), std::exception) << c.name;
    }
    // The error names the key, never the value read.
    try {
        // The bad date carries the word "secret", which must not turn up in the message. Only a
        // JsonFormatError is caught, so another exception type fails the test as well.
        CreditCardDTO::fromJson(objectOf("{" + cardKeys + R"(,"expiryDate":"4111-secret"})"));
        FAIL();
    } catch (const JsonFormatError& e) {
        EXPECT_EQ(e.key(), "expiryDate");
        EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos);
    }
}

TEST(ElementRecordsTest, ConnectorDataComeBackUnchanged) {
    // The keys are deliberately unsorted, and one number needs more than 32 bits. Comparing text
    // shows that key order, nesting and number formatting all survive, which comparing values
    // would not.
    const std::string data = R"([{"b":{"x":[1,{"y":null}],"w":1.5},"a":"t","n":12345678901234},{"only":false}])";
    const auto account = ConnectorAccountDTO::fromJson(
        objectOf(R"({"accountData":)" + data +
                 R"(,"id":"1","parentID":"0_0","name":"n","url":"u","login":"l","password":"p","unknown":{"k":1}})"));
    ASSERT_EQ(account.accountData.size(), 2u);
    EXPECT_EQ(json::write(account.toJson().at("accountData")), data);
}

// The partner's data is read alone as well as inside a professional content, four levels
// deeper: the deepest data accepted must come back through the whole content document.
TEST(ElementRecordsTest, DeepestConnectorDataRoundTripsThroughTheContent) {
    // Builds account data nested exactly depth levels, counting the list itself. For depth 4 the
    // loop adds two wrappers around the innermost object, giving [{"a":{"a":{}}}]: one list and
    // three objects. The depth must be at least 2, because depth - 2 is unsigned and would wrap
    // below that.
    const auto accountWithData = [](std::size_t depth) {
        std::string data;
        for (std::size_t i = 2; i < depth; ++i) data += R"({"a":)";
        data += "{}" + std::string(depth - 2, '}');
        return objectOf(R"({"accountData":[)" + data +
                        R"(],"id":"1","parentID":"0_0","name":"n","url":"u","login":"l","password":"p"})");
    };
    const auto account = ConnectorAccountDTO::fromJson(accountWithData(json::kMaxPartDepth));
    json::object content;
    json::array list;
    list.emplace_back(account.toJson());
    content["connectorAccountList"] = std::move(list);
    // The whole content nests deeper than the data alone, so json::write and json::parse must
    // allow more depth than kMaxPartDepth. If their limit were the same, data accepted on its own
    // could not be stored.
    const std::string text = json::write(content);
    const auto back = ConnectorAccountDTO::fromJson(
        json::asObject(json::parse(text).as_object().at("connectorAccountList").as_array().at(0)));
    EXPECT_EQ(back, account);

    // One level past the limit is refused on reading, which pins the limit as inclusive.
    EXPECT_THROW(ConnectorAccountDTO::fromJson(accountWithData(json::kMaxPartDepth + 1)), JsonFormatError);
    // The data are set directly on a copy, since fromJson would refuse them. Wrapping the one
    // object in "b" adds a single level, and toJson has to throw too; otherwise it would write a
    // record that can't be read again.
    ConnectorAccountDTO deeper = account;
    deeper.accountData = {
        ImmutableJsonObject(json::asObject(json::parse(R"({"b":)" + json::write(*account.accountData[0]) + "}")))};
    EXPECT_THROW(deeper.toJson(), JsonFormatError);
}

TEST(ElementRecordsTest, EqualityAndHashFollowEveryField) {
    InternetAccountDTO a{"1", "0_0", "Mail", {"https://a.example"}, "ann", "pw", std::nullopt, std::nullopt};
    InternetAccountDTO b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());

    // Each change touches one field of a fresh copy. Setting the note to an empty QString must
    // count as a change from no note, so presence itself has to enter both the comparison and the
    // hash.
    const std::function<void(InternetAccountDTO&)> changes[] = {
        [](auto& r) { r.id = "2"; },
        [](auto& r) { r.parentID = "3"; },
        [](auto& r) { r.urls.append("https://b.example"); },
        [](auto& r) { r.password = ""; },
        [](auto& r) { r.note = QString(); },
        [](auto& r) { r.totpV2 = TotpUrlDescriptor::fromSecret("JBSWY3DP"); },
    };
    for (const auto& change : changes) {
        InternetAccountDTO c = a;
        change(c);
        EXPECT_NE(c, a);
        EXPECT_NE(c.hash(), a.hash());
    }
    // An optional field can be cleared in a copy.
    InternetAccountDTO withNote = a;
    withNote.note = "n";
    InternetAccountDTO cleared = withNote;
    cleared.note.reset();
    EXPECT_EQ(cleared, a);

    // Connector data compare deeply: key order and 1 vs 1.0 do not matter.
    const auto c1 = ConnectorAccountDTO::fromJson(objectOf(
        R"({"id":"1","parentID":"0","name":"n","url":"u","login":"l","password":"p","accountData":[{"a":1,"b":2}]})"));
    const auto c2 = ConnectorAccountDTO::fromJson(objectOf(
        R"({"id":"1","parentID":"0","name":"n","url":"u","login":"l","password":"p","accountData":[{"b":2.0,"a":1}]})"));
    // Equal records must hash alike, or hashed containers would miss them. Since equality ignores
    // key order and takes 2 and 2.0 as the same, the hash has to do so as well.
    EXPECT_EQ(c1, c2);
    EXPECT_EQ(c1.hash(), c2.hash());

    // Records of two kinds with the same texts hash apart.
    EXPECT_NE((SecureCodeDTO{"1", "0_0", "n", "c", std::nullopt}).hash(), (IbanDTO{"1", "0_0", "n", "c", ""}).hash());
}

TEST(ElementRecordsTest, HasPasswordAndTextFormsWithoutSecrets) {
    InternetAccountDTO account{"1",   "0_0",       "Mail",        {},
                               "ann", "pw-SECRET", "note-SECRET", TotpUrlDescriptor::fromSecret("OTPSECRET")};
    EXPECT_TRUE(account.hasPassword());
    account.password.clear();
    EXPECT_FALSE(account.hasPassword());
    // The password is put back so that the printed text below has a secret to leave out.
    account.password = "pw-SECRET";

    // The word SECRET is planted in each value that must stay out of printed text, card and IBAN
    // numbers included, so a single search covers every record type.
    const QString texts[] = {
        account.toString(),
        (SecureCodeDTO{"2", "0_0", "Door", "code-SECRET", "note-SECRET"}).toString(),
        (CreditCardDTO{"3", "Visa", "4111-SECRET", "ANN", DateTime::local(2027, 3, 31), "75001", "cvv-SECRET"})
            .toString(),
        (PasswordHistoryEntry{"1", "old-SECRET", DateTime::local(2024, 1, 1)}).toString(),
        (IbanDTO{"4", "Bank", "FR76-SECRET", "AGRIFRPP", "Ann"}).toString(),
    };
    for (const QString& text : texts) {
        EXPECT_FALSE(text.contains("SECRET")) << text.toStdString();
        // An empty string would pass the search above, so the text must also identify the record,
        // by id or, for a history entry, by elementID.
        EXPECT_TRUE(text.contains("(id: ") || text.contains("(elementID: ")) << text.toStdString();
    }
    EXPECT_TRUE(texts[0].startsWith("InternetAccountDTO(id: 1, parentID: 0_0, name: Mail"));
}

TEST(ElementRecordsTest, HistoryEntryFromThePasswordEvents) {
    // The 345 microseconds matter: an entry that kept only milliseconds would compare unequal.
    const DateTime date = DateTime::local(2024, 3, 5, 14, 7, 9, 120, 345);
    InternetAccountCreationEvent creation;
    creation.elId = "3_7";
    creation.login = "ann";
    creation.pwd = "first";
    creation.date = date;
    EXPECT_EQ(PasswordHistoryEntry::fromEvent(creation), (PasswordHistoryEntry{"3_7", "first", date}));

    const InternetAccountPasswordEditionEvent edition{"3_7", "second", date.addSeconds(60)};
    EXPECT_EQ(PasswordHistoryEntry::fromEvent(edition), (PasswordHistoryEntry{"3_7", "second", date.addSeconds(60)}));

    // The same edition now goes through the event union and is narrowed back to a history view. It
    // must give the same entry as the plain event did, and the check on the view has to come
    // before it is dereferenced.
    const auto view = asInternetAccountHistoryEvent(KelvaroEvent(edition));
    ASSERT_TRUE(view);
    EXPECT_EQ(PasswordHistoryEntry::fromEvent(*view), (PasswordHistoryEntry{"3_7", "second", date.addSeconds(60)}));
}

// A connector account carries a login, a password and a date too, but keeps no history.
template <class E>
concept GivesHistoryEntry = requires(const E& event) {
    // Only asks whether the call compiles. An event type without a matching overload makes the
    // concept false instead of breaking the build.
    PasswordHistoryEntry::fromEvent(event);
};
// Checked by the compiler, so an overload or an implicit conversion that starts accepting
// connector events stops the build at the second assertion.
static_assert(GivesHistoryEntry<InternetAccountPasswordEditionEvent>);
static_assert(!GivesHistoryEntry<ConnectorAccountCreationEvent>);

}  // namespace
}  // namespace kelvaro
