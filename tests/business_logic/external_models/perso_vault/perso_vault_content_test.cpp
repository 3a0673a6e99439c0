/*
 * Feeds hand-written JSON texts to the vault, shared vault, data file and device pairing models
 * and checks the values read, the errors thrown, the problems reported and the bytes written back.
 * The constants below are put together by vaultText into whole documents, which go through
 * fromJsonString or fromJson and often back out through toJsonString. Where events are read one by
 * one, the result is compared with a reference that parses the whole document first. A recording
 * reporter catches what the readers report about entries they skip, and it has to exist before the
 * read it observes. Byte comparisons rely on the constants being spelled as the writer spells
 * them, so a change of member order or spacing there breaks several tests.
 */
#include "business_logic/external_models/json_object.h"
#include "business_logic/external_models/perso_server/device_pairing_data_to_transfer.h"
#include "business_logic/external_models/perso_vault/perso_data_file_content.h"
#include "business_logic/external_models/perso_vault/perso_event_json.h"
#include "business_logic/external_models/perso_vault/raw_perso_shared_vault_content.h"
#include "business_logic/external_models/perso_vault/raw_perso_vault_content.h"
#include "foundation/json_io.h"
#include "support/recording_error_reporter.h"

#include "foundation/exceptions/authentication_exceptions.h"

#include <gtest/gtest.h>

namespace {

using namespace kelvaro;
using kelvaro::testing::obj;
using kelvaro::testing::ScopedRecordingReporter;

// Members stand in the writer's order and without spaces, because the round trip tests compare
// bytes. The value 4242 also serves as the secret that must not turn up in reports.
constexpr std::string_view kCode =
    R"({"elId":"1_0","name":"Door","code":"4242","parentID":"0_0","note":null,"T":"createSecureCode"})";
// The six digits of the fraction make the date lose bytes on writing if microseconds were cut to
// milliseconds.
constexpr std::string_view kRename =
    R"({"elId":"1_0","name":"Gate","date":"2024-03-05T14:07:09.120345","T":"editSecureCodeName"})";
// An event of a kind the reader doesn't know. Its keys are deliberately not in alphabetical order
// and it mixes an integer, a fraction and a nested null, so writing it back shows whether order
// and values were kept.
constexpr std::string_view kFuture = R"({"zeta":[1,2.5,{"b":null}],"alpha":"x","T":"someFutureKind"})";
// The values of syncAuthCode and syncKey are searched for by the test of the text form, so the two
// must stay in step.
constexpr std::string_view kMetadata =
    R"({"currentDeviceIndex":2,"syncID":"sync-1","syncAuthCode":"AUTHCODE","syncKey":"S1lLRVk=","lastElementIndex":7})";

// Joins the three parts as raw text, with no check or escaping, so a caller can pass a malformed
// part on purpose. The member order eventList, eventQueue, metadata is the writer's, which lets a
// result be compared with toJsonString directly.
std::string vaultText(std::string_view eventList, std::string_view queue, std::string_view metadata) {
    return std::string(R"({"eventList":)") + std::string(eventList) + R"(,"eventQueue":)" + std::string(queue) +
           R"(,"metadata":)" + std::string(metadata) + "}";
}

// Keeps the order in which the reports were made and drops those of other contexts, so a
// comparison of two results also catches a missing, repeated or reordered report.
std::vector<QString> reportTexts(const ScopedRecordingReporter& recorder, const QString& context) {
    std::vector<QString> texts;
    for (const auto& r : recorder->reports)
        if (r.storyName == context) texts.push_back(r.text);
    return texts;
}

// A part that is absent takes its virgin value, while a part that is present with the wrong type
// fails the read, as the next test shows.
TEST(PersoVaultContent, EmptyObjectReadsAsVirgin) {
    const auto content = RawPersoVaultContent::fromJsonString("{}");
    EXPECT_TRUE(content.eventList.empty());
    EXPECT_TRUE(content.eventQueue.empty());
    EXPECT_EQ(content.metadata, PersoVaultMetadata::virgin());
    // The virgin syncID is an empty text and not an absent one: it is written as "", whereas an
    // absent syncID is written as null.
    EXPECT_EQ(content.metadata.syncID, QString());
    EXPECT_EQ(content.toJsonString(),
              R"({"eventList":{},"eventQueue":[],"metadata":{"currentDeviceIndex":-1,"syncID":"","syncAuthCode":"",)"
              R"("syncKey":"","lastElementIndex":-1}})");
    EXPECT_EQ(RawPersoVaultContent::virgin().toJsonString(), content.toJsonString());
}

// One bad part fails the whole read, unlike a bad entry inside eventList, which is skipped. Null
// counts as a wrong type here and not as an absent part.
TEST(PersoVaultContent, MalformedPartsFailTheRead) {
    const std::string meta(kMetadata);
    for (
        const std::string& bad : {
            // The cases go from a wrong or unfinished root, through parts of the wrong type, to
            // metadata that is an object with one bad member: syncKey missing, currentDeviceIndex
            // given as text, syncID given as a number.
            std::string("[]"),
            std::string("{"),
            std::string(R"({"eventList":null})"),
            std::string(R"({"eventList":[]})"),
            std::string(R"({"eventQueue":null})"),
            std::string(R"({"eventQueue":{}})"),
            std::string(R"({"eventQueue":["createSecureCode"]})"),
            std::string(R"({"metadata":null})"),
            std::string(R"({"metadata":{"currentDeviceIndex":1,"syncAuthCode":"a","lastElementIndex":1}})"),
            std::string(
                R"({"metadata":{"currentDeviceIndex":"1","syncAuthCode":"a","syncKey":"k","lastElementIndex":1}})"),
            std::string(
                R"({"metadata":{"currentDeviceIndex":1,"syncID":5,"syncAuthCode":"a","syncKey":"k","lastElementIndex":1}})"),
        }) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(RawPersoVaultContent::fromJsonString(bad), JsonFormatError);
    }
}

// Fractions are cut toward zero and not rounded down: -1.7 gives -1, where rounding down would
// give -2. The shared vault's lastElementIndex is stricter and refuses any fraction.
TEST(PersoVaultContent, MetadataNumbersTruncateAndSyncIdMayBeNull) {
    const auto content = RawPersoVaultContent::fromJsonString(
        R"({"metadata":{"currentDeviceIndex":2.0,"syncAuthCode":"a","syncKey":"k","lastElementIndex":-1.7}})");
    EXPECT_EQ(content.metadata.currentDeviceIndex, 2);
    EXPECT_EQ(content.metadata.lastElementIndex, -1);
    EXPECT_EQ(content.metadata.syncID, std::nullopt);
    // The syncID missing from the input comes out as an explicit null, so metadata read without
    // that key doesn't write back to the same bytes.
    EXPECT_EQ(json::write(content.metadata.toJson()),
              R"({"currentDeviceIndex":2,"syncID":null,"syncAuthCode":"a","syncKey":"k","lastElementIndex":-1})");
}

// The keys arrive as 2, 10, 1 and must come out as 1, 2, 10. Sorting them as texts would give 1,
// 10, 2, which is why 10 is among them.
TEST(PersoVaultContent, EventListIsReadAndWrittenInAscendingNumericOrder) {
    const std::string text = vaultText(std::string(R"({"2":)") + std::string(kRename) + R"(,"10":)" +
                                           std::string(kFuture) + R"(,"1":)" + std::string(kCode) + "}",
                                       "[]", kMetadata);
    const auto content = RawPersoVaultContent::fromJsonString(text);
    std::vector<std::int64_t> keys;
    for (const auto& [index, event] : content.eventList) keys.push_back(index);
    EXPECT_EQ(keys, (std::vector<std::int64_t>{1, 2, 10}));
    EXPECT_EQ(content.toJsonString(), vaultText(std::string(R"({"1":)") + std::string(kCode) + R"(,"2":)" +
                                                    std::string(kRename) + R"(,"10":)" + std::string(kFuture) + "}",
                                                "[]", kMetadata));
}

// A bad entry costs only itself and the rest of the list is still read. The report names the key
// alone, since the value may hold a code or a password.
TEST(PersoVaultContent, BadEntriesAreSkippedAndReportedByKeyOnly) {
    ScopedRecordingReporter recorder;
    // Four of the eight entries must be skipped: "abc" and "1.5" aren't integers, "3" holds a text
    // instead of an object, and the key of twenty nines doesn't fit in 64 bits. "+8" is valid and
    // means 8.
    const std::string list = std::string(R"({"abc":)") + std::string(kCode) + R"(,"3":"4242-secret","4":)" +
                             std::string(kFuture) + R"(,"7":)" + std::string(kCode) + R"(,"07":)" +
                             std::string(kRename) + R"(,"+8":)" + std::string(kCode) + R"(,"1.5":)" +
                             std::string(kCode) + R"(,"99999999999999999999":)" + std::string(kCode) + "}";
    const auto events = EventListSerializer::fromJson(obj(list));

    std::vector<std::int64_t> keys;
    for (const auto& [index, event] : events) keys.push_back(index);
    EXPECT_EQ(keys, (std::vector<std::int64_t>{4, 7, 8}));
    // "07" names the same index as "7" and, coming later, replaces it.
    EXPECT_TRUE(std::holds_alternative<SecureCodeNameEditionEvent>(events.at(7).variant()));
    ASSERT_TRUE(events.at(4).isUnknown());
    // An unknown kind is kept and written back unchanged.
    EXPECT_EQ(json::write(EventListSerializer::toJson({{4, events.at(4)}})),
              std::string(R"({"4":)") + std::string(kFuture) + "}");

    // The reports come in the order of the document, and the replaced "7" causes none, because a
    // repeated index isn't an error.
    const auto reports = reportTexts(recorder, QStringLiteral("EventListSerializer.fromJson"));
    EXPECT_EQ(reports, (std::vector<QString>{QStringLiteral("Event parsing failed for abc"),
                                             QStringLiteral("Event parsing failed for 3"),
                                             QStringLiteral("Event parsing failed for 1.5"),
                                             QStringLiteral("Event parsing failed for 99999999999999999999")}));
    // Goes through the reports of every context, not just the list's, so a secret let out by
    // another reader would be caught too.
    for (const auto& r : recorder->reports) {
        EXPECT_FALSE(r.text.contains(QStringLiteral("4242")));
        EXPECT_FALSE(r.stackTrace.isEmpty());
    }
}

// The vault's text is read event by event; the outcome, reports included, is what reading
// the whole document gives, whatever the order, repetition or type of its members.
TEST(PersoVaultContent, ReadingEventByEventGivesWhatTheWholeDocumentGives) {
    // The reference: parses the complete text before reading any part, so a syntax error anywhere
    // wins over a bad part. The parts are then read in this fixed order whatever their order in
    // the text, which decides whose message is thrown when several are bad. Keep that order, since
    // the messages are compared below.
    const auto wholeDocument = [](const std::string& text) {
        const json::value root = json::parse(text);
        const json::object& o = json::asObject(root);
        RawPersoVaultContent content;
        content.eventList = perso_event_json::readEventList(o);
        content.eventQueue = perso_event_json::readEventQueue(o);
        if (const json::value* meta = o.if_contains("metadata"))
            content.metadata = PersoVaultMetadata::fromJson(json::asObject(*meta, "metadata"));
        return content;
    };
    const std::string code(kCode), rename(kRename), future(kFuture), meta(kMetadata);
    // These texts vary the root: members in another order, repeated members of which one may have
    // the wrong type, lists cut short, and an eventList nested under "x" that must not be taken
    // for the vault's own.
    std::vector<std::string> texts{
        vaultText("{\"1\":" + code + ",\"2\":" + rename + "}", "[" + future + "," + code + "]", meta),
        R"({"metadata":)" + meta + R"(,"eventQueue":[)" + rename + R"(],"eventList":{"5":)" + code + "}}",
        R"({"eventList":{"1":)" + code + R"(},"eventList":{"2":)" + rename + "}}",
        R"({"eventList":[],"eventList":{"1":)" + code + "}}",
        R"({"eventList":{"1":)" + code + R"(},"eventList":null})",
        R"({"eventQueue":[5],"eventQueue":[)" + code + "]}",
        R"({"eventQueue":[)" + code + R"(],"eventQueue":{}})",
        R"({"eventQueue":[)" + code + ",3," + code + "]}",
        R"({"metadata":null,"metadata":)" + meta + "}",
        R"({"metadata":)" + meta + R"(,"metadata":{"syncID":1}})",
        R"({"x":{"eventList":{"9":)" + code + R"(}},"eventList":{"1":)" + code + R"(},"y":[{"eventQueue":[]}]})",
        R"({"eventList":{"abc":)" + code + R"(,"3":"4242","4":)" + future + R"(,"7":{"T":"createSecureCode"},"07":)" +
            rename + "}}",
        R"({"eventList":{"1":)" + code + R"(},"eventQueue":[],"metadata":{}})",
        R"({"eventList":{"1":)" + code + "}",
        "[]",
    };
    // Events are read straight from the text where it is written as our writer writes it;
    // each way of writing it otherwise is read as the parser reads it.
    const auto list = [&](const std::string& entries) {
        // The queue and metadata after the list hold real content, so a reader that lost its place
        // inside an entry would also get these wrong.
        return vaultText("{" + entries + "}", "[" + rename + "]", meta);
    };
    // This kind brings an array of texts, a null totp and a date in one event, and the device
    // event after it brings an integer member. Together with kCode they form the plain case from
    // which the entries below depart.
    const std::string account =
        R"({"elId":"1_a","name":"Mail","urls":["https://a.example","https://b.example"],"login":"me","pwd":"pw",)"
        R"("note":null,"totp":null,"parentID":"0_0","date":"2024-03-05T14:07:09.000","T":"createInternetAccount"})";
    const std::string device =
        R"({"deviceIndex":3,"name":"Phone","appVersion":"1.2","date":"2024-03-05T14:07:09.000","T":"addDevice"})";
    // The 124 arrays made here, plus the array of "x", the event, the eventList object and the
    // root, nest 128 levels in a full document. The deeper text nests 129.
    std::string deepest = "0";
    for (int i = 0; i < 124; ++i) deepest = "[" + deepest + "]";
    const std::string deeper = "[" + deepest + "]";
    // Each set of entries probes a spelling that a direct reader could take differently from the
    // parser: "T" first, repeated or missing, unknown members, values of the wrong type, numbers
    // such as 3.0, -0, 007 or one too large for 64 bits, spaces, a raw tab, and indices repeated
    // or out of order. The byte 0xff never occurs in UTF-8, and ED A0 80 encodes a lone surrogate,
    // which UTF-8 forbids.
    for (
        const std::string& entries : std::vector<std::string>{
            R"("1":)" + code + R"(,"2":)" + account + R"(,"3":)" + device,
            R"("1":{"T":"createSecureCode","elId":"1_0","name":"Door","code":"4242","parentID":"0_0","note":null})",
            R"("1":{"elId":"1_0","name":"Door","code":"42"42","parentID":"0_0","note":null,"T":"createSecureCode"})",
            R"("1":{"elId":"1_0","name":"Porte d'entrée ✓","code":"4242","parentID":"0_0","note":"é","T":"createSecureCode"})",
            R"("1":{"elId":"1_0","name":"Door","code":"4242","parentID":"0_0","note":null,"extra":[1,{"a":2}],"T":"createSecureCode"})",
            R"("1":{"elId":"1_0","name":"Door","code":"4242","parentID":"0_0","note":null,"T":"createSecureCode","T":"deleteSecureCode"})",
            R"("1":{"elId":"1_0","elId":"1_1","name":"Door","code":"4242","parentID":"0_0","note":null,"T":"createSecureCode"})",
            R"("1":{"elId":"1_0","name":null,"code":"4242","parentID":"0_0","note":null,"T":"createSecureCode"})",
            R"("1":{"elId":"1_0","name":7,"code":"4242","parentID":"0_0","note":null,"T":"createSecureCode"})",
            R"("1":{"elId":"1_0","code":"4242","parentID":"0_0","T":"createSecureCode"})",
            R"("1":{"elId":"1_0","name":"Gate","date":"2024-13-45T99:07:09.000","T":"editSecureCodeName"})",
            R"("1":{"elId":"1_0","name":"Gate","date":"2024-03-05T14:07:09.000","T":"editSecureCodeName"},"2":{"elId":"1_0","T":"createFolder"})",
            R"("1":{"deviceIndex":3.0,"name":"Phone","appVersion":"1.2","date":"2024-03-05T14:07:09.000","T":"addDevice"})",
            R"("1":{"deviceIndex":-0,"name":"Phone","appVersion":"1.2","date":"2024-03-05T14:07:09.000","T":"addDevice"})",
            R"("1":{"deviceIndex":-12,"name":"Phone","appVersion":"1.2","date":"2024-03-05T14:07:09.000","T":"addDevice"})",
            R"("1":{"deviceIndex":123456789012345678901,"name":"P","appVersion":"1","date":"2024-03-05T14:07:09.000","T":"addDevice"})",
            R"("1":{"deviceIndex":007,"name":"Phone","appVersion":"1.2","date":"2024-03-05T14:07:09.000","T":"addDevice"})",
            R"("1":{"deviceIndex":"3","name":"Phone","appVersion":"1.2","date":"2024-03-05T14:07:09.000","T":"addDevice"})",
            R"("1":{"elId":"1_a","name":"Mail","urls":["a",3],"login":"me","pwd":"pw","note":null,"totp":null,"parentID":"0_0","date":"2024-03-05T14:07:09.000","T":"createInternetAccount"})",
            R"("1":{"elId":"1_a","name":"Mail","urls":[],"login":"me","pwd":"pw","parentID":"0_0","date":"2024-03-05T14:07:09.000","T":"createInternetAccount"})",
            R"("1":{"elId":"1_a","name":"Mail","urls":"a","login":"me","pwd":"pw","parentID":"0_0","date":"2024-03-05T14:07:09.000","T":"createInternetAccount"})",
            R"("1":{"elId":"1_a","name":"Mail","urls":[],"login":"me","pwd":"pw","note":null,"totp":{"secret":"JBSWY3DPEHPK3PXP"},"parentID":"0_0","date":"2024-03-05T14:07:09.000","T":"createInternetAccount"})",
            R"("1":{"elId":"1_0","name":"Door","code":"4242","parentID":"0_0","note":null,"T":"unknownEvent"})",
            R"("1":{"elId":"1_0","name":"Door","code":"4242","parentID":"0_0","note":null,"T":"createSecureCod"})",
            R"("1":{"elId":"1_0","name":"Door","code":"4242","parentID":"0_0","note":null})",
            R"("1":{})",
            R"("1":{"x":[)" + deepest + R"(],"T":"someFutureKind"})",
            R"("1":{"x":[)" + deeper + R"(],"T":"someFutureKind"})",
            R"( "1" : { "elId" : "1_0" , "name":"Door","code":"4242","parentID":"0_0","note":null,"T":"createSecureCode" } )",
            "\"1\":{\"elId\":\"1_0\",\"name\":\"a\tb\",\"code\":\"1\",\"parentID\":\"0_0\",\"T\":\"createSecureCode\"}",
            "\"1\":{\"elId\":\"1_0\",\"name\":\"\xff\",\"code\":\"1\",\"parentID\":\"0_0\",\"T\":\"createSecureCode\"}",
            "\"1\":{\"elId\":\"1_0\",\"name\":\"\xed\xa0\x80\",\"code\":\"1\",\"parentID\":\"0_0\",\"T\":"
            "\"createSecureCode\"}",
            R"("1":{"elId":"1_0","name":"Door","code":"4242","parentID":"0_0","note":nullx,"T":"createSecureCode"})",
            R"("1":{"elId":"1_0","name":"Door","code":"4242","parentID":"0_0","note":true,"T":"createSecureCode"})",
            R"("1":{"elId":"1_0","name":"Door","code":"4242","parentID":"0_0","note":null,"T":"createSecureCode"})",
            R"("2":)" + code + R"(,"1":)" + rename,
            R"("1":)" + code + R"(,"1":)" + rename,
            R"("1":)" + code + R"(,"01":)" + rename,
            R"("-1":)" + code + R"(,"abc":)" + future,
            R"("1":)" + code + R"(,"2":"4242","3":)" + future,
            R"("1":)" + code + R"(,"2":)" + future + R"(,"3":{"T":"createSecureCode"})",
            R"("1":)" + code + R"(,)",
            R"("1":)" + code + R"(,"2":{"elId":"1_0","T":"deleteSecureCode")",
            R"("1":)" + code + R"(,"2":{"elId":"1_0")",
        }) {
        texts.push_back(list(entries));
        // The same entries again, cut off before the list and the root are closed. Such a text is
        // never a valid document, so events already read must not be returned and the error must
        // be the parser's own.
        texts.push_back(R"({"eventList":{)" + entries);
    }
    texts.push_back(list(R"("1":)" + code) + R"(,"eventList":{"2":)" + rename + "}");
    // The second eventList has the wrong type although the first was read well, so events gathered
    // early can't be treated as final until the root has ended.
    texts.push_back(R"({"eventList":{"1":)" + code + R"(},"eventList":[]})");
    texts.push_back(R"({"eventList":{"1":)" + code + R"(},"eventQueue":[)" + future + R"(,]})");
    // Here the failure comes last, after a list and a queue that read without trouble, and still
    // has to fail the whole read.
    texts.push_back(R"({"eventList":{"1":)" + future + R"(},"eventQueue":[)" + future + R"(],"metadata":5})");
    // JSON allows white space around the root, so this text must read, while the x after the root
    // in the next one must make it fail.
    texts.push_back(R"( {"eventList":{"1":)" + code + R"(}} )");
    texts.push_back(R"({"eventList":{"1":)" + code + R"(}} x)");
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // Made anew for each text, so that reports left by an earlier text can't enter the
        // comparison.
        ScopedRecordingReporter streamed;
        std::optional<RawPersoVaultContent> read;
        std::optional<std::string> failure;
        // Only JsonFormatError is an expected outcome. Any other exception leaves the test body
        // and makes the test fail.
        try {
            read = RawPersoVaultContent::fromJsonString(text);
        } catch (const JsonFormatError& e) {
            failure = e.what();
        }
        // The reports are copied out before the reference runs, so nothing it reports can get
        // mixed in with them.
        const auto streamedReports = reportTexts(streamed, QStringLiteral("EventListSerializer.fromJson"));
        const auto streamedEventReports = reportTexts(streamed, QStringLiteral("KelvaroEvent.fromJsonSafe"));
        ScopedRecordingReporter whole;
        try {
            const RawPersoVaultContent expected = wholeDocument(text);
            // The failure is dereferenced only when the assertion fails, that is when nothing was
            // read, and then the catch above has set it. The assertion ends the whole test, so the
            // texts after this one aren't tried.
            ASSERT_TRUE(read) << *failure;
            EXPECT_EQ(read->eventList, expected.eventList);
            EXPECT_EQ(read->eventQueue, expected.eventQueue);
            EXPECT_EQ(read->metadata, expected.metadata);
        } catch (const JsonFormatError& e) {
            ASSERT_TRUE(failure) << "read without failure";
            // Both ways must fail with the same words, not just the same type of exception.
            EXPECT_EQ(*failure, std::string(e.what()));
            // Reports aren't compared after a failure: on a syntax error the reference stops
            // before it looks at a single event, while the read event by event may have met a bad
            // entry by then.
            continue;
        }
        // Skipped entries and problems inside an event are reported under different contexts, so
        // both lists are compared. The order within each counts.
        EXPECT_EQ(streamedReports, reportTexts(whole, QStringLiteral("EventListSerializer.fromJson")));
        EXPECT_EQ(streamedEventReports, reportTexts(whole, QStringLiteral("KelvaroEvent.fromJsonSafe")));
    }
}

// An index is one optional sign followed by decimal digits up to the end of the key. Leading zeros
// are accepted, so "007" and "7" name the same index, while a space, an exponent or a hexadecimal
// prefix is refused. Both bounds of 64 bits are accepted, and 9223372036854775808, one above the
// upper bound, gives none instead of wrapping round.
TEST(PersoVaultContent, IndexKeysTable) {
    const std::vector<std::pair<std::string_view, std::optional<std::int64_t>>> cases{
        {"0", 0},
        {"12", 12},
        {"-3", -3},
        {"+5", 5},
        {"007", 7},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {" 1", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& [key, expected] : cases) {
        SCOPED_TRACE(std::string(key));
        EXPECT_EQ(EventListSerializer::parseIndex(key), expected);
    }
}

// Bytes can be compared with the input because it is already in the writer's form: indices
// ascending, no spaces, metadata members in their fixed order.
TEST(PersoVaultContent, RoundTripKeepsEventsAndBytes) {
    const std::string text =
        vaultText(std::string(R"({"1":)") + std::string(kCode) + R"(,"2":)" + std::string(kRename) + "}",
                  std::string("[") + std::string(kFuture) + "," + std::string(kCode) + "]", kMetadata);
    const auto content = RawPersoVaultContent::fromJsonString(text);
    ASSERT_EQ(content.eventQueue.size(), 2u);
    EXPECT_TRUE(content.eventQueue[0].isUnknown());
    EXPECT_EQ(content.metadata.syncID, QStringLiteral("sync-1"));
    EXPECT_EQ(content.toJsonString(), text);

    // Equal bytes don't prove that the events compare equal after a second read, so the values are
    // checked as well.
    const auto again = RawPersoVaultContent::fromJsonString(content.toJsonString());
    EXPECT_EQ(again.eventList, content.eventList);
    EXPECT_EQ(again.eventQueue, content.eventQueue);
    EXPECT_EQ(again.metadata, content.metadata);

    // The streamed writer gives what writing the whole document at once gives.
    json::object whole;
    // The order in which the three members are added is the order in which they are written, so it
    // has to match the streamed writer's.
    whole["eventList"] = EventListSerializer::toJson(content.eventList);
    json::array queue;
    for (const auto& e : content.eventQueue) queue.push_back(KelvaroEvent::toJsonSafe(e));
    whole["eventQueue"] = std::move(queue);
    whole["metadata"] = content.metadata.toJson();
    EXPECT_EQ(content.toJsonString(), json::write(whole));
}

// Elements of one folder name it with one shared text, in the list and in the queue alike,
// and the content still writes back byte for byte.
TEST(PersoVaultContent, ElementsOfOneFolderShareItsId) {
    constexpr std::string_view kOther =
        R"({"elId":"1_1","name":"Safe","code":"1","parentID":"0_0","note":null,"T":"createSecureCode"})";
    // A move is another kind than a creation, which shows that the sharing isn't limited to one
    // kind of event. Its date has three digits of fraction and must be written back with three.
    constexpr std::string_view kMoved =
        R"({"elId":"1_1","parentID":"0_0","date":"2024-03-05T14:07:09.120","T":"moveSecureCode"})";
    const std::string text =
        vaultText(std::string(R"({"1":)") + std::string(kCode) + R"(,"2":)" + std::string(kOther) + "}",
                  std::string("[") + std::string(kMoved) + "]", kMetadata);
    const auto content = RawPersoVaultContent::fromJsonString(text);
    // These are references into the content and not copies, so the test looks at the very texts
    // the events hold.
    const QString& first = std::get<SecureCodeCreationEvent>(content.eventList.at(1).variant()).parentID;
    const QString& second = std::get<SecureCodeCreationEvent>(content.eventList.at(2).variant()).parentID;
    const QString& queued = std::get<SecureCodeMoveEvent>(content.eventQueue.at(0).variant()).parentID;
    EXPECT_EQ(first, QStringLiteral("0_0"));
    // Equal texts could still be separate buffers, so equality alone wouldn't show that memory is
    // shared.
    EXPECT_TRUE(first.isSharedWith(second));
    EXPECT_TRUE(first.isSharedWith(queued));
    EXPECT_EQ(content.toJsonString(), text);

    // Read alone, outside a content, an event keeps a text of its own.
    const auto alone = KelvaroEvent::fromJson(obj(kOther));
    EXPECT_FALSE(std::get<SecureCodeCreationEvent>(alone.variant()).parentID.isSharedWith(first));
}

// Hundreds of folders, with ids of every length up to the longest kept and one longer: each
// element names its own folder, and the elements of one folder share its id.
TEST(PersoVaultContent, ManyFoldersEachShareTheirOwnId) {
    std::vector<std::string> folders;
    // Lengths 1 to 65 give 65 ids, and the 300 short ones added next make 365 distinct folders.
    for (std::size_t length = 1; length <= 65; ++length) folders.push_back(std::string(length, 'f'));
    for (int i = 0; i < 300; ++i) folders.push_back("1_f" + std::to_string(i));
    std::string list = "{";
    std::int64_t index = 0;
    // Two rounds over the same folders put folder i at index i + 1 and again at i + 1 + 365, so
    // the two uses of an id are far apart, with every other folder read between them.
    for (int round = 0; round < 2; ++round) {
        for (const std::string& folder : folders) {
            if (index > 0) list += ',';
            // The index is raised before it is used, so the list runs from "1" to "730". The comma
            // test just above still sees 0 for the first entry and adds none.
            const std::string number = std::to_string(++index);
            list += '"' + number + R"(":{"elId":"1_)" + number + R"(","name":"N","code":"1","parentID":")" + folder +
                    R"(","note":null,"T":"createSecureCode"})";
        }
    }
    const auto content = RawPersoVaultContent::fromJsonString(vaultText(list + "}", "[]", kMetadata));
    ASSERT_EQ(content.eventList.size(), 2 * folders.size());
    // Takes a position counted from 0 and turns it into an index counted from 1. The explicit
    // return type matters, because without it the lambda would return a copy.
    const auto parentOf = [&](std::size_t i) -> const QString& {
        return std::get<SecureCodeCreationEvent>(content.eventList.at(std::int64_t(i + 1)).variant()).parentID;
    };
    for (std::size_t i = 0; i < folders.size(); ++i) {
        SCOPED_TRACE(folders[i]);
        const QString& first = parentOf(i);
        const QString& second = parentOf(i + folders.size());
        // The right text comes first: a lookup that mixed up two folders could still give shared
        // ids, but wrong ones.
        EXPECT_EQ(first, QString::fromStdString(folders[i]));
        EXPECT_EQ(second, first);
        // Ids of up to 64 characters are shared. The single id of 65 characters is read correctly
        // too, but each event keeps its own text for it.
        EXPECT_EQ(first.isSharedWith(second), folders[i].size() <= 64);
    }
}

// {"a":{"a":...{}}} with `depth` objects.
std::string nestedObject(std::size_t depth) {
    // The depth must be at least 1, since depth - 1 would wrap round at 0. A depth of 1 gives {},
    // and 3 gives {"a":{"a":{}}}: two openings, the empty object, two closings.
    std::string text;
    for (std::size_t i = 1; i < depth; ++i) text += R"({"a":)";
    text += "{}";
    text += std::string(depth - 1, '}');
    return text;
}

// A connector account's event whose data makes the event `depth` levels deep.
std::string connectorEventOfDepth(std::size_t depth) {
    // The event object and the accountData array take one level each, hence depth - 2 for the
    // data: a depth of 5 leaves 3 nested objects. The depth must be at least 3.
    return R"({"elId":"1_0","name":"N","url":"u","login":"l","pwd":"p","note":null,"parentID":"0_0",)"
           R"("date":"2024-03-05T14:07:09.120","accountData":[)" +
           nestedObject(depth - 2) + R"(],"T":"createConnectorAccount"})";
}

// The deepest event the event reader accepts alone must also open inside the vault, whose
// document holds it two levels deeper; one level more is refused by reader and writer alike.
TEST(PersoVaultContent, DeepestEventRoundTripsThroughTheVaultDocument) {
    const std::string deepest = connectorEventOfDepth(json::kMaxPartDepth);
    const KelvaroEvent event = KelvaroEvent::fromJson(json::asObject(json::parse(deepest)));
    ASSERT_FALSE(event.isUnknown());
    IndexedEventList list;
    // The event goes both into the list and into the queue, because each is read and written by
    // its own path and each adds two levels: the root and its container.
    list.emplace(1, event);
    const RawPersoVaultContent content(std::move(list), {event}, PersoVaultMetadata::virgin());
    const std::string written = content.toJsonString();
    const auto read = RawPersoVaultContent::fromJsonString(written);
    ASSERT_EQ(read.eventList.size(), 1u);
    EXPECT_EQ(read.eventList.at(1), event);
    ASSERT_EQ(read.eventQueue.size(), 1u);
    EXPECT_EQ(read.eventQueue[0], event);
    EXPECT_EQ(read.toJsonString(), written);

    // The parse itself must succeed here, as it stands outside the expectation. It is the event
    // reader that refuses the extra level, by the limit for a part.
    const json::object tooDeep = json::asObject(json::parse(connectorEventOfDepth(json::kMaxPartDepth + 1)));
    EXPECT_THROW(KelvaroEvent::fromJson(tooDeep), JsonFormatError);
    auto deeper = std::get<ConnectorAccountCreationEvent>(event.variant());
    // An event built in memory never went through the reader, so the writer has to check the depth
    // itself. The data is 63 objects deep, 62 and the one around them, which makes 65 levels with
    // the array and the event. If json::kMaxPartDepth is raised to 65 or more, the 62 must grow
    // with it.
    deeper.accountData = {ImmutableJsonObject(json::asObject(json::parse(R"({"a":)" + nestedObject(62) + "}")))};
    EXPECT_THROW(KelvaroEvent(deeper).toJson(), JsonFormatError);
}

// The text form may end up in a log, so the two keys are replaced by a fixed mark, while syncID
// and the indices stay readable.
TEST(PersoVaultContent, MetadataTextFormHidesTheKeys) {
    const auto metadata = PersoVaultMetadata::fromJson(obj(kMetadata));
    const QString text = metadata.toString();
    EXPECT_FALSE(text.contains(QStringLiteral("AUTHCODE")));
    EXPECT_FALSE(text.contains(QStringLiteral("S1lLRVk=")));
    EXPECT_EQ(text, QStringLiteral("PersoVaultMetadata(currentDeviceIndex: 2, syncID: sync-1, syncAuthCode: <hidden>, "
                                   "syncKey: <hidden>, lastElementIndex: 7)"));
    auto next = metadata;
    // Changes one field of a copy, which must be enough to alter both equality and hash.
    next.lastElementIndex += 1;
    EXPECT_NE(next, metadata);
    EXPECT_NE(next.hash(), metadata.hash());
}

// Stricter than the metadata of the personal vault, where 2.0 reads as 2: here even 4.0 is
// refused. A missing index gives -1, but an explicit null fails the read.
TEST(PersoSharedVaultContent, LastElementIndexIsAStrictInteger) {
    struct Case {
        const char* json;
        std::optional<std::int64_t> expected;  // none: the read fails
    };
    for (const auto& c : std::vector<Case>{{R"({"lastElementIndex":4})", 4},
                                           {R"({"lastElementIndex":4.5})", std::nullopt},
                                           {R"({"lastElementIndex":4.0})", std::nullopt},
                                           {R"({"lastElementIndex":"4"})", std::nullopt},
                                           {R"({})", -1},
                                           {R"({"lastElementIndex":null})", std::nullopt},
                                           {R"({"eventList":null})", std::nullopt},
                                           {R"({"eventQueue":[3]})", std::nullopt}}) {
        SCOPED_TRACE(c.json);
        if (c.expected) {
            EXPECT_EQ(RawPersoSharedVaultContent::fromJson(obj(c.json)).lastElementIndex, *c.expected);
        } else {
            EXPECT_THROW(RawPersoSharedVaultContent::fromJson(obj(c.json)), JsonFormatError);
        }
    }
}

TEST(PersoSharedVaultContent, WritesItsThreeKeysInOrder) {
    // The list is given as 3 then 1 to show that it is sorted on writing. lastElementIndex is 2
    // although the highest index is 3, so it must be kept as read and not worked out from the
    // list.
    const std::string text = std::string(R"({"eventList":{"3":)") + std::string(kCode) + R"(,"1":)" +
                             std::string(kRename) + R"(},"eventQueue":[)" + std::string(kFuture) +
                             R"(],"lastElementIndex":2})";
    const auto content = RawPersoSharedVaultContent::fromJson(obj(text));
    EXPECT_EQ(json::write(content.toJson()), std::string(R"({"eventList":{"1":)") + std::string(kRename) + R"(,"3":)" +
                                                 std::string(kCode) + R"(},"eventQueue":[)" + std::string(kFuture) +
                                                 R"(],"lastElementIndex":2})");
    EXPECT_EQ(json::write(RawPersoSharedVaultContent::virgin().toJson()),
              R"({"eventList":{},"eventQueue":[],"lastElementIndex":-1})");
}

// The text must hold exactly one newline, and either side of it may be empty: "\n" gives two empty
// parts, while a text without a newline or with two is refused. A final newline therefore counts
// as the separator and isn't ignored.
TEST(PersoDataFile, SplitsIntoExactlyTwoLines) {
    struct Case {
        QString text;
        std::optional<std::pair<QString, QString>> expected;
    };
    const std::vector<Case> cases{
        {QStringLiteral("formatP003-a\nformatK002-b"),
         std::pair{QStringLiteral("formatP003-a"), QStringLiteral("formatK002-b")}},
        {QStringLiteral("formatP003-a\n"), std::pair{QStringLiteral("formatP003-a"), QString()}},
        {QStringLiteral("\n"), std::pair{QString(), QString()}},
        {QStringLiteral("formatP003-a"), std::nullopt},
        {QStringLiteral("a\nb\n"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        if (c.expected) {
            const auto file = PersoDataFileContent::fromString(c.text);
            EXPECT_EQ(file.encryptedVaultContent, c.expected->first);
            EXPECT_EQ(file.encryptedMasterPasswordBackup, c.expected->second);
            // Writing joins the two parts with the same single newline, so the original text comes
            // back even when a part is empty.
            EXPECT_EQ(file.toString(), c.text);
        } else {
            // Written as try and catch because the message is checked along with the type. A read
            // that wrongly succeeds is recorded as a failure, and the loop goes on to the next
            // case.
            try {
                PersoDataFileContent::fromString(c.text);
                ADD_FAILURE() << "read";
            } catch (const CorruptedVaultDataException& e) {
                EXPECT_EQ(e.message(), QStringLiteral("Pattern matching error"));
            }
        }
    }
}

// Pairing refuses what opening a vault would tolerate: a list key that isn't an index or an entry
// that isn't an object fails the read instead of being skipped. An event of an unknown kind is
// still accepted.
TEST(DevicePairingPayload, ReadsTheVaultTextStrictly) {
    const std::string good =
        vaultText(std::string(R"({"5":)") + std::string(kCode) + R"(,"6":)" + std::string(kFuture) + "}",
                  std::string("[") + std::string(kCode) + "]", kMetadata);
    const auto data = DevicePairingDataToTransfer::fromJsonString(good);
    EXPECT_EQ(data.syncID, QStringLiteral("sync-1"));
    EXPECT_EQ(data.syncAuthCode, QStringLiteral("AUTHCODE"));
    EXPECT_EQ(data.syncKey, QStringLiteral("S1lLRVk="));
    // The two events are those of the list, at 5 and 6. The one in the queue isn't among them.
    ASSERT_EQ(data.events.size(), 2u);
    EXPECT_TRUE(data.events.at(6).isUnknown());

    // A null syncID is valid in the vault's own metadata but not for pairing, so this metadata
    // differs from a good one in that member.
    const std::string nullSync(
        R"({"currentDeviceIndex":1,"syncID":null,"syncAuthCode":"a","syncKey":"k","lastElementIndex":-1})");
    // The last two texts lack the metadata and the eventList respectively. The vault reader would
    // fill in virgin values for these, but here they are required.
    for (const std::string& bad : {
             vaultText(R"({"x":)" + std::string(kCode) + "}", "[]", kMetadata),
             vaultText(R"({"1":"text"})", "[]", kMetadata),
             vaultText("{}", "[]", nullSync),
             std::string(R"({"eventList":{}})"),
             std::string(R"({"metadata":)") + std::string(kMetadata) + "}",
         }) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(DevicePairingDataToTransfer::fromJsonString(bad), JsonFormatError);
    }
}

}  // namespace
