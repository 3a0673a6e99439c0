/*
 * Checks how events are read from and written to JSON, where what a reader can't understand has to
 * survive unchanged. The plain reader throws on bad input. The safe reader instead keeps the whole
 * object as an unknown event and reports the failure, and the safe writer gives that object back.
 * Fixture lines, one per event kind, drive the broad tests, and small tables pin tags, optional
 * keys, numbers and dates. Reports are observed through a scoped reporter or through collectors
 * that take over on the reading thread.
 */
#include "business_logic/external_models/events/decode_failures.h"
#include "business_logic/external_models/events/event_conversion_error.h"
#include "business_logic/external_models/events/kelvaro_event.h"
#include "event_fixtures.h"
#include "support/recording_error_reporter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

namespace kelvaro {
namespace {

using testing::bytesOf;
using testing::objectOf;
using testing::ScopedRecordingReporter;
namespace bj = boost::json;

// Takes the tag from the raw JSON without using the event reader, so it can serve as an
// independent expectation.
std::string tagOf(const std::string& line) {
    return std::string(objectOf(line).at("T").as_string());
}

TEST(KelvaroEventJson, FixturesCoverEveryKindOnce) {
    std::set<std::string> tags;
    // If the fixture file can't be opened there are no lines, and loops over the fixtures would
    // run zero times. The comparison with the expected tags below then fails and makes that
    // visible.
    for (const std::string& line : testing::eventFixtureLines()) tags.insert(tagOf(line));
    std::set<std::string> expected;
    // Expands over every alternative of the variant at compile time and collects its kTag. A kind
    // added to the variant is therefore expected in the fixtures at once.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (expected.insert(std::string(std::variant_alternative_t<I, KelvaroEventVariant>::kTag)), ...);
    }
    (std::make_index_sequence<KelvaroEvent::kindCount>{});
    // A set merges equal strings, so this count also fails if two kinds share a tag. It has to be
    // raised by hand when a kind is added.
    EXPECT_EQ(expected.size(), 65u);
    EXPECT_EQ(tags, expected);
}

// Every kind: reading then writing gives the same bytes, through the plain and the safe
// writer, and what is written reads back as an equal event.
TEST(KelvaroEventJson, EveryKindRoundTripsByteForByte) {
    ScopedRecordingReporter reporter;
    for (const std::string& line : testing::eventFixtureLines()) {
        SCOPED_TRACE(line);
        // Parsing and rewriting the line without any event code must already give the same bytes.
        // Otherwise the comparisons below would fail because of the fixture and not because of the
        // event.
        ASSERT_EQ(bytesOf(objectOf(line)), line) << "fixture not in canonical form";
        const KelvaroEvent event = KelvaroEvent::fromJson(objectOf(line));
        EXPECT_EQ(event.kindTag(), tagOf(line));
        EXPECT_EQ(bytesOf(event.toJson()), line);
        // Reads back with the safe reader, which would not throw on a bad object but turn it into
        // an unknown event; the equality check and the empty report list at the end catch that.
        const KelvaroEvent again = KelvaroEvent::fromJsonSafe(event.toJson());
        EXPECT_EQ(again, event);
        EXPECT_EQ(again.hash(), event.hash());
        // The unknown event is left out because its two forms differ: the plain writer wraps the
        // kept object under "content", while the safe writer gives the object alone.
        if (!event.isUnknown()) {
            EXPECT_EQ(bytesOf(KelvaroEvent::toJsonSafe(event)), line);
        }
    }
    EXPECT_TRUE(reporter->reports.empty());
}

// Values that make a required key unreadable, from the value it holds in the fixture.
std::vector<std::pair<std::string, bj::value>> badValuesFor(const std::string& key, const bj::value& good) {
    // Null is bad for every required key, whatever its type. The other bad values depend on the
    // type found in the fixture.
    std::vector<std::pair<std::string, bj::value>> bad{{"null", nullptr}};
    if (good.is_string()) {
        bad.emplace_back("number", 42);
        bad.emplace_back("list", bj::array{"x"});
        // The bytes a lenient decoder gives for a lone surrogate escape.
        bad.emplace_back("lone surrogate", bj::string("\xED\xA0\x80"));
        // For these keys being a string is not enough, as the text must also parse as a date with
        // nothing after it.
        if (key == "date" || key == "expiryDate") {
            bad.emplace_back("not a date", "yesterday");
            bad.emplace_back("trailing text", "2024-03-05T14:07:09.120 later");
        }
    } else if (good.is_number()) {
        bad.emplace_back("text", "7");
        // This value fits only an unsigned 64-bit integer, and the next is a double far beyond the
        // range. Doubles as such are not refused: a "idx" of 2.9 reads as 2 in a later test.
        bad.emplace_back("above int64", bj::value(18446744073709551615ull));
        bad.emplace_back("out of range", 1e300);
    } else if (good.is_array()) {
        bad.emplace_back("text", "x");
        bad.emplace_back("object", bj::object{});
        // A valid first element followed by a wrong one, so a reader that checks only the first
        // would be caught. The call to at(0) needs each fixture list to have at least one element.
        bad.emplace_back("element of the wrong type", bj::array{good.as_array().at(0), 1});
        bad.emplace_back("null element", bj::array{nullptr});
    } else if (good.is_object()) {
        bad.emplace_back("text", "x");
        bad.emplace_back("list", bj::array{});
    }
    return bad;
}

// Every required key of every kind: missing, null or of the wrong type, the event is kept as
// an unknown event that writes back the object it was given, byte for byte.
TEST(KelvaroEventJson, UnreadableRequiredKeyKeepsTheWholeObject) {
    // The first three may be missing or null without harm, so they don't belong among the required
    // keys. "T" is skipped because a bad tag fails with another exception type, which has its own
    // test.
    const std::set<std::string> optionalKeys{"note", "totp", "cvv", "T"};
    int cases = 0;
    for (const std::string& line : testing::eventFixtureLines()) {
        const bj::object fixture = objectOf(line);
        for (const auto& entry : fixture) {
            const std::string key(entry.key());
            if (optionalKeys.count(key)) continue;
            std::vector<std::pair<std::string, bj::object>> variants;
            // Boost's erase may move the last key into the gap, so the result need not follow the
            // fixture's order. That doesn't matter, as the output is compared with this input and
            // not with the line.
            bj::object removed = fixture;
            removed.erase(key);
            variants.emplace_back("removed", removed);
            for (const auto& [what, value] : badValuesFor(key, entry.value())) {
                bj::object changed = fixture;
                // Assigning to an existing key keeps its place, so only the value differs from the
                // fixture.
                changed[key] = value;
                variants.emplace_back(what, changed);
            }
            for (const auto& [what, input] : variants) {
                SCOPED_TRACE(line + " / " + key + " / " + what);
                // A new reporter for each variant, so that exactly one report can be expected
                // below.
                ScopedRecordingReporter reporter;
                // The plain reader runs under the same reporter, so the single report counted
                // below also shows that it throws without reporting.
                EXPECT_THROW(KelvaroEvent::fromJson(input), JsonFormatError);
                const KelvaroEvent event = KelvaroEvent::fromJsonSafe(input);
                ASSERT_TRUE(event.isUnknown());
                EXPECT_EQ(event.tag(), QStringLiteral("unknownEvent"));
                EXPECT_EQ(bytesOf(KelvaroEvent::toJsonSafe(event)), bytesOf(input));
                ASSERT_EQ(reporter->reports.size(), 1u);
                EXPECT_EQ(reporter->reports[0].storyName, QStringLiteral("KelvaroEvent.fromJsonSafe"));
                EXPECT_FALSE(reporter->reports[0].stackTrace.isEmpty());
                EXPECT_FALSE(reporter->reports[0].text.contains(QStringLiteral("SECRET")));
                ++cases;
            }
        }
    }
    // Guards against passing with nothing tested, as would happen if the fixtures were missing or
    // too many keys were skipped.
    EXPECT_GT(cases, 500);
}

TEST(KelvaroEventJson, OptionalKeysReadMissingAsNoneAndWriteNull) {
    struct Case {
        const char* input;
        const char* written;
    };
    // Absence is written in two ways. An event's own optional key becomes an explicit null, as
    // with "note", while an absent member inside the "totp" descriptor is left out, so
    // {"s":"S","a":null,"d":null,"p":30} is written as {"s":"S","p":30}. The -2.9 row tells
    // truncation, which gives -2, from rounding down, which would give -3.
    const Case cases[] = {
        {R"({"elId":"1","name":"n","urls":[],"login":"l","pwd":"p","parentID":"0_0","date":"2024-03-05T14:07:09.120","T":"createInternetAccount"})",
         R"({"elId":"1","name":"n","urls":[],"login":"l","pwd":"p","note":null,"totp":null,"parentID":"0_0","date":"2024-03-05T14:07:09.120","T":"createInternetAccount"})"},
        {R"({"cvv":null,"elId":"1","date":"2024-03-05T14:07:09.120","T":"editCreditCardCvv"})",
         R"({"elId":"1","date":"2024-03-05T14:07:09.120","cvv":null,"T":"editCreditCardCvv"})"},
        // Keys in any order, unknown keys and a "date" on a kind without one are dropped.
        {R"({"T":"createFolder","parentID":"0_0","date":"2024-03-05T14:07:09.120","name":"n","elId":"1","x":1})",
         R"({"elId":"1","name":"n","parentID":"0_0","T":"createFolder"})"},
        {R"({"elId":"1","totp":{"s":"S"},"date":"2024-03-05T14:07:09.120","T":"editInternetAccountTotp"})",
         R"({"elId":"1","totp":{"s":"S"},"date":"2024-03-05T14:07:09.120","T":"editInternetAccountTotp"})"},
        {R"({"elId":"1","totp":{"s":"S","a":null,"d":null,"p":30},"date":"2024-03-05T14:07:09.120","T":"editInternetAccountTotp"})",
         R"({"elId":"1","totp":{"s":"S","p":30},"date":"2024-03-05T14:07:09.120","T":"editInternetAccountTotp"})"},
        // Integers: any number, truncated toward zero.
        {R"({"idx":2.9,"serverId":"s","name":"n","T":"sharedVaultAddRecipient"})",
         R"({"idx":2,"serverId":"s","name":"n","T":"sharedVaultAddRecipient"})"},
        {R"({"idx":-2.9,"T":"sharedVaultRemoveRecipient"})", R"({"idx":-2,"T":"sharedVaultRemoveRecipient"})"},
        {R"({"T":"sharedVaultSetUniqueElement","other":1})", R"({"T":"sharedVaultSetUniqueElement"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(bytesOf(KelvaroEvent::fromJson(objectOf(c.input)).toJson()), c.written);
    }
}

TEST(KelvaroEventJson, UnreadableValuesBecomeUnknownEvents) {
    // An optional key of the wrong type is an error and not the same as a missing one, as the
    // numeric note shows. The descriptor is stricter than the event around it: 6.0 is refused for
    // its digits though "idx" accepts 2.9. Tags must match in full, and a wrapped unknown event
    // needs an object as its content.
    const char* inputs[] = {
        // Descriptor digits and period must be JSON integers; the descriptor must be an object.
        R"({"elId":"1","totp":{"s":"S","d":6.0},"date":"2024-03-05T14:07:09.120","T":"editInternetAccountTotp"})",
        R"({"elId":"1","totp":{"s":"S","p":"30"},"date":"2024-03-05T14:07:09.120","T":"editInternetAccountTotp"})",
        R"({"elId":"1","totp":{"a":"SHA1"},"date":"2024-03-05T14:07:09.120","T":"editInternetAccountTotp"})",
        R"({"elId":"1","totp":"otpauth://totp/?secret=S","date":"2024-03-05T14:07:09.120","T":"editInternetAccountTotp"})",
        R"({"elId":"1","note":5,"date":"2024-03-05T14:07:09.120","T":"editSecureCodeNote"})",
        // The key is "index", not "deviceIndex".
        R"({"deviceIndex":3,"T":"removeDevice"})",
        R"({"elId":"1","T":17})",
        R"({"elId":"1","T":"deleteFolderX"})",
        R"({"content":[1],"T":"unknownEvent"})",
    };
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        ScopedRecordingReporter reporter;
        const KelvaroEvent event = KelvaroEvent::fromJsonSafe(objectOf(input));
        ASSERT_TRUE(event.isUnknown());
        // The input comes back whole even for the last row, where the tag is the one unknown
        // events use but the content can't be unwrapped.
        EXPECT_EQ(bytesOf(KelvaroEvent::toJsonSafe(event)), input);
        EXPECT_EQ(reporter->reports.size(), 1u);
    }
}

TEST(KelvaroEventJson, UnmatchedTagFailsWithTheUnionMessage) {
    struct Case {
        const char* input;
        const char* message;
    };
    // A missing tag and a null one give the same message, an empty tag stays distinct from both,
    // and a number is shown as its text.
    const Case cases[] = {
        {R"({"elId":"1"})", "Invalid union type \"null\"!"},
        {R"({"elId":"1","T":null})", "Invalid union type \"null\"!"},
        {R"({"elId":"1","T":"deleteFolders"})", "Invalid union type \"deleteFolders\"!"},
        {R"({"elId":"1","T":5})", "Invalid union type \"5\"!"},
        {R"({"elId":"1","T":""})", "Invalid union type \"\"!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        try {
            KelvaroEvent::fromJson(objectOf(c.input));
            // Records the failure without leaving the test, so the remaining rows are still tried.
            ADD_FAILURE() << "no failure";
        } catch (const KelvaroEventConversionError& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.jsonKey(), "T");
            EXPECT_EQ(e.family(), "KelvaroEvent");
        }
    }
}

TEST(KelvaroEventJson, EventOfAFutureKindPassesThroughUnchanged) {
    ScopedRecordingReporter reporter;
    // The content is chosen to show any rewriting: unsorted keys, 1.0 beside 2, a letter outside
    // ASCII and nested values. All of it must come back byte for byte.
    const std::string text =
        R"({"zeta":1,"T":"someFutureKind","alpha":[1.0,2,"é"],"pwd":"SECRET-p","n":{"b":null,"a":true}})";
    const KelvaroEvent event = KelvaroEvent::fromJsonSafe(objectOf(text));
    ASSERT_TRUE(event.isUnknown());
    EXPECT_EQ(event.tag(), QStringLiteral("unknownEvent"));
    EXPECT_EQ(bytesOf(KelvaroEvent::toJsonSafe(event)), text);
    // This second safe read meets the same unknown tag and reports again, which is why two reports
    // are expected below.
    EXPECT_EQ(KelvaroEvent::fromJsonSafe(KelvaroEvent::toJsonSafe(event)), event);
    ASSERT_EQ(reporter->reports.size(), 2u);
    EXPECT_EQ(reporter->reports[0].text, QStringLiteral("Invalid union type \"someFutureKind\"!"));
    EXPECT_FALSE(event.toString().contains(QStringLiteral("SECRET")));

    // The plain writer wraps it; that form reads back as an equal unknown event, whose safe
    // form is the inner object again.
    const std::string wrapped = bytesOf(event.toJson());
    EXPECT_EQ(wrapped, R"({"content":)" + text + R"(,"T":"unknownEvent"})");
    // The plain reader accepts the wrapped form without throwing, since "unknownEvent" is itself a
    // known tag.
    const KelvaroEvent reread = KelvaroEvent::fromJson(objectOf(wrapped));
    EXPECT_EQ(reread, event);
    EXPECT_EQ(bytesOf(KelvaroEvent::toJsonSafe(reread)), text);
}

// A failure goes to the collector in place on the thread that reads, in order; a nested one
// takes it over until it ends; with none in place, to the process's reporter.
TEST(KelvaroEventJson, AFailureGoesToTheCollectorInPlaceOnTheReadingThread) {
    ScopedRecordingReporter process;
    // Triggers one decode failure per call, recognizable by the kind put in its message. The
    // returned event is ignored because only the route of the failure is tested.
    const auto read = [](const char* kind) {
        KelvaroEvent::fromJsonSafe(objectOf(std::string(R"({"T":")") + kind + R"(","pwd":"SECRET-p"})"));
    };
    DecodeFailures outer, nested, onWorker;
    {
        const CollectingDecodeFailures collecting(outer);
        read("kindA");
        {
            // Takes over from the outer collector until the end of this block. The outer one then
            // has to be back in place, or the failure of kindD would be lost to it.
            const CollectingDecodeFailures inside(nested);
            read("kindB");
        }
        // The collector in place belongs to a thread, so the worker sets its own and the outer
        // list never sees kindC. Joining at once keeps the order of reads fixed and makes onWorker
        // ready to be examined afterwards.
        std::thread([&] {
            const CollectingDecodeFailures collectingThere(onWorker);
            read("kindC");
        }).join();
        read("kindD");
    }
    EXPECT_TRUE(process->reports.empty());
    // Joins the messages in the order they were collected, so a single comparison checks both
    // which failures arrived and their sequence.
    const auto kindsOf = [](const DecodeFailures& failures) {
        QStringList texts;
        for (const DecodeFailure& failure : failures.all()) {
            EXPECT_EQ(failure.storyName, QStringLiteral("KelvaroEvent.fromJsonSafe"));
            EXPECT_FALSE(failure.stackTrace.isEmpty());
            texts << describeError(failure.error);
        }
        return texts.join(u'|').toStdString();
    };
    EXPECT_EQ(kindsOf(outer), R"(Invalid union type "kindA"!|Invalid union type "kindD"!)");
    EXPECT_EQ(kindsOf(nested), R"(Invalid union type "kindB"!)");
    EXPECT_EQ(kindsOf(onWorker), R"(Invalid union type "kindC"!)");

    testing::RecordingErrorReporter device;
    // Hands the collected failures to the given reporter in order and empties the collection. The
    // process's reporter still sees nothing, as the check further down confirms.
    outer.reportTo(device);
    EXPECT_TRUE(outer.empty());
    ASSERT_EQ(device.reports.size(), 2u);
    EXPECT_EQ(device.reports[1].text, QStringLiteral("Invalid union type \"kindD\"!"));
    EXPECT_EQ(device.reports[1].level, LogLevel::error);
    EXPECT_FALSE(device.reports[1].text.contains(QStringLiteral("SECRET")));
    EXPECT_TRUE(process->reports.empty());

    // The collectors are gone by now, so this failure reaches the process's reporter.
    read("kindE");
    EXPECT_EQ(process->reports.size(), 1u);
}

TEST(KelvaroEventJson, WrappedKnownEventIsReadByItsOwnTagOnceUnwrapped) {
    const std::string inner = R"({"elId":"3_12","T":"deleteIban"})";
    // The plain reader doesn't look into the content: although "deleteIban" is a known tag, the
    // result stays an unknown event.
    const KelvaroEvent wrapped = KelvaroEvent::fromJson(objectOf(R"({"content":)" + inner + R"(,"T":"unknownEvent"})"));
    ASSERT_TRUE(wrapped.isUnknown());
    // The safe writer removes the wrapper, so the inner object is read by its own tag. This is how
    // an event kept as unknown becomes a normal one for a reader that knows its kind.
    const KelvaroEvent unwrapped = KelvaroEvent::fromJson(KelvaroEvent::toJsonSafe(wrapped));
    EXPECT_EQ(unwrapped, KelvaroEvent(IbanDeletionEvent{"3_12"}));
}

TEST(KelvaroEventJson, TagDecidesTheKind) {
    // Keys of a folder creation, tag of a deletion.
    const KelvaroEvent event =
        KelvaroEvent::fromJson(objectOf(R"({"elId":"1","name":"n","parentID":"0_0","T":"deleteFolder"})"));
    // The name and parentID are ignored, since a deletion reads only its own keys.
    EXPECT_EQ(event, KelvaroEvent(FolderDeletionEvent{"1"}));
}

TEST(KelvaroEventJson, KindReaderTakesTheKindsOwnKeys) {
    // A missing tag is allowed when the kind is named by the caller, and the event then has its
    // default tag.
    EXPECT_EQ(eventFromJson<SharedVaultUniqueElementSet>(bj::object{}), SharedVaultUniqueElementSet{});
    EXPECT_EQ(bytesOf(toJson(SharedVaultUniqueElementSet{})), R"({"T":"sharedVaultSetUniqueElement"})");
    const auto kept = eventFromJson<TrustedContactConfirmationEvent>(
        objectOf(R"({"contactRelationshipID":"r","serverId":"s","T":"olderTag"})"));
    // Unlike the union's reader, this one doesn't compare the tag with the kind. It keeps the text
    // it finds and writes it back, but a tag that isn't a string is refused.
    EXPECT_EQ(kept.tag, QStringLiteral("olderTag"));
    EXPECT_EQ(bytesOf(toJson(kept)), R"({"contactRelationshipID":"r","serverId":"s","T":"olderTag"})");
    EXPECT_THROW(eventFromJson<DeviceRemovalEvent>(objectOf(R"({"index":1,"T":1})")), JsonFormatError);
}

TEST(KelvaroEventJson, DatesRoundTripExactly) {
    struct Case {
        const char* text;
        const char* written;
        DateTime expected;
    };
    // Text without a zone is local time and keeps no suffix. An offset is converted to UTC, so
    // 14:07 at +02:00 is written as 12:07 with a Z. The fraction has three digits, or six when
    // there are microseconds.
    const Case cases[] = {
        {"2024-03-05T14:07:09.120345", "2024-03-05T14:07:09.120345", DateTime::local(2024, 3, 5, 14, 7, 9, 120, 345)},
        {"2024-03-05T14:07:09.120", "2024-03-05T14:07:09.120", DateTime::local(2024, 3, 5, 14, 7, 9, 120)},
        {"2024-03-05T14:07:09.120Z", "2024-03-05T14:07:09.120Z", DateTime::utc(2024, 3, 5, 14, 7, 9, 120)},
        {"2024-03-05T14:07:09.000001Z", "2024-03-05T14:07:09.000001Z", DateTime::utc(2024, 3, 5, 14, 7, 9, 0, 1)},
        {"2024-03-05T14:07:09.120+02:00", "2024-03-05T12:07:09.120Z", DateTime::utc(2024, 3, 5, 12, 7, 9, 120)},
        {"2024-03-05 14:07", "2024-03-05T14:07:00.000", DateTime::local(2024, 3, 5, 14, 7)},
        {"2024-03-05", "2024-03-05T00:00:00.000", DateTime::local(2024, 3, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string in =
            std::string(R"({"deviceIndex":1,"masterPwd":"m","date":")") + c.text + R"(","T":"updateMasterPassword"})";
        const KelvaroEvent event = KelvaroEvent::fromJson(objectOf(in));
        EXPECT_EQ(std::get<MasterPasswordUpdate>(event.variant()).date, c.expected);
        EXPECT_EQ(std::string(event.toJson().at("date").as_string()), c.written);
        // A second pass must change nothing, even for rows whose first writing altered the text.
        EXPECT_EQ(KelvaroEvent::fromJson(event.toJson()), event);
    }
    // The same digits, local or UTC, are different events.
    const auto local =
        KelvaroEvent::fromJson(objectOf(R"({"elId":"1","date":"2024-03-05T14:07:09.120","T":"editCreditCardCvv"})"));
    const auto utc =
        KelvaroEvent::fromJson(objectOf(R"({"elId":"1","date":"2024-03-05T14:07:09.120Z","T":"editCreditCardCvv"})"));
    EXPECT_NE(local, utc);
}

// Event dates are written by their own fast path; it must give DateTime's text exactly.
TEST(KelvaroEventJson, DatesAreWrittenAsDateTimeWritesThem) {
    // Picks the edges where date arithmetic tends to slip: the first and last years allowed, the
    // last microsecond before 1970, a leap day, and a day after February in 2100, which has no
    // leap day.
    std::vector<DateTime> dates{
        DateTime::local(1, 1, 1),           DateTime::utc(1969, 12, 31, 23, 59, 59, 999, 999),
        DateTime::local(1970, 1, 1),        DateTime::local(2000, 2, 29, 12, 0, 0, 0, 1),
        DateTime::utc(2100, 3, 1, 0, 0, 1), DateTime::local(9999, 12, 31, 23, 59, 59, 999, 999)};
    // A spread of instants over the years the program writes, with and without microseconds.
    for (std::int64_t micros = -62135596800000000LL; micros < 253402300800000000LL; micros += 987654321098765LL)
        dates.push_back(DateTime::fromWallMicros(micros, (micros / 987654321098765LL) % 2 == 0));
    for (const DateTime& date : dates) {
        SCOPED_TRACE(date.toIsoString());
        const auto written = toJson(MasterPasswordUpdate{1, "m", date});
        // DateTime's own text is the reference, so the two writers have to be changed together.
        // The next line checks that the reader takes the same text back to the same date.
        EXPECT_EQ(std::string(written.at("date").as_string()), date.toIsoString());
        EXPECT_EQ(eventFromJson<MasterPasswordUpdate>(written).date, date);
    }
    // Years the reader refuses are not written either: the event would be lost at the next read.
    for (const DateTime& date :
         {DateTime::local(-1, 6, 15), DateTime::utc(10000, 1, 1), DateTime::utc(-40000, 1, 1, 10, 0, 0, 5)})
        EXPECT_THROW(toJson(MasterPasswordUpdate{1, "m", date}), JsonFormatError);
}

TEST(KelvaroEventJson, ConstructedEventsWriteTheirFieldsAndTag) {
    const DateTime when = DateTime::local(2024, 3, 5, 14, 7, 9, 120, 345);
    // No tag is given, so the kind's own is written. The empty cvv is still written as null.
    EXPECT_EQ(bytesOf(toJson(CreditCardCvvEditionEvent{"3_1", when, std::nullopt})),
              R"({"elId":"3_1","date":"2024-03-05T14:07:09.120345","cvv":null,"T":"editCreditCardCvv"})");
    // The descriptor gets a secret, no algorithm and 6 digits, and its period is not given, so
    // only "s" and "d" are written.
    EXPECT_EQ(
        bytesOf(KelvaroEvent(InternetAccountTotpEditionEvent{"3_2", TotpUrlDescriptor{"AB", std::nullopt, 6}, when})
                    .toJson()),
        R"({"elId":"3_2","totp":{"s":"AB","d":6},"date":"2024-03-05T14:07:09.120345","T":"editInternetAccountTotp"})");
    // The tag is the last field and may be set by hand; what is written is the field's value and
    // not the kind's constant.
    EXPECT_EQ(
        bytesOf(toJson(DeviceAdditionEvent{2, "PC", "6.0.0", when, QStringLiteral("customTag")})),
        R"({"deviceIndex":2,"name":"PC","appVersion":"6.0.0","date":"2024-03-05T14:07:09.120345","T":"customTag"})");
}

}  // namespace
}  // namespace kelvaro
