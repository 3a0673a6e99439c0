// Reading and writing vault events: 100,000 events of mixed kinds per iteration, from and to
// JSON objects and from and to text. Target: at least 500,000 events per second each way.

#include "business_logic/external_models/events/event_variant.h"

#include "foundation/json_io.h"

#include <benchmark/benchmark.h>
#include <boost/json/object.hpp>

#include <string>
#include <vector>

namespace {

using namespace kelvaro;

// Measures the conversion of events between three forms: the typed event, its JSON object and its
// text. A corpus built once holds every event in all three, and each of the four benchmarks walks
// one of its vectors and converts it to or from typed events. The objects are made from the events
// and the texts from the objects, so the reading benchmarks are fed what the writing code
// produces.
constexpr int kEvents = 100'000;

// A mix close to a real vault log: mostly internet accounts, some of everything else, and
// events of a kind this version does not know.
KelvaroEvent sampleEvent(int i) {
    // The last two arguments vary with i, and the final one is zero for every multiple of 7: i = 7
    // gives 7 and 0, i = 8 gives 8 and 8.
    const DateTime date = DateTime::local(2024, 3, 5, 14, 7, 9, i % 1000, i % 7 == 0 ? 0 : i % 1000);
    const QString id = QStringLiteral("3_%1").arg(i);
    // 100,000 is 16 * 6,250, so each remainder comes up exactly 6,250 times. Changing the number
    // of cases or kEvents changes the mix, and with it what earlier timings can be compared to.
    switch (i % 16) {
        case 0:
        case 1:
            // Remainder 0 implies i % 4 == 0 and remainder 1 implies i % 4 == 1, so the first
            // never carries a one-time-password descriptor and the second does each time. The note
            // is missing when i is a multiple of 3: i = 16 has a note only, 17 has both, 33 the
            // descriptor only, 48 neither.
            return InternetAccountCreationEvent{
                id,
                QStringLiteral("Webmail « perso »"),
                {QStringLiteral("https://mail.example.com/login")},
                QStringLiteral("someone@example.com"),
                QStringLiteral("correct horse battery staple"),
                i % 3 ? std::optional<QString>(QStringLiteral("a note")) : std::nullopt,
                i % 4 ? std::optional(TotpUrlDescriptor{"JBSWY3DPEHPK3PXP", "SHA1", 6, 30}) : std::nullopt,
                QStringLiteral("0_0"),
                date};
        case 2:
            return InternetAccountPasswordEditionEvent{id, QStringLiteral("Tr0ub4dor&3"), date};
        case 3:
            return InternetAccountLoginEditionEvent{id, QStringLiteral("me@example.org"), date};
        case 4:
            return InternetAccountUrlsEditionEvent{
                id, {QStringLiteral("https://a.example"), QStringLiteral("https://b.example")}, date};
        case 5:
            return InternetAccountMoveEvent{id, QStringLiteral("3_2"), date};
        case 6:
            return SecureCodeCreationEvent{id, QStringLiteral("Door"), QStringLiteral("1234"), QStringLiteral("0_0"),
                                           std::nullopt};
        case 7:
            return FolderCreationEvent{id, QStringLiteral("Banks"), QStringLiteral("0_0")};
        case 8:
            return CreditCardCreationEvent{id,
                                           QStringLiteral("Visa"),
                                           QStringLiteral("4970100000000000"),
                                           QStringLiteral("J DOE"),
                                           DateTime::local(2027, 8, 31),
                                           QStringLiteral("75001"),
                                           QStringLiteral("123")};
        case 9:
            return IbanCreationEvent{id, QStringLiteral("Main"), QStringLiteral("FR7630006000011234567890189"),
                                     QStringLiteral("AGRIFRPP"), QStringLiteral("J Doe")};
        case 10:
            return DeviceAdditionEvent{i, QStringLiteral("Office PC"), QStringLiteral("6.0.0"), date};
        case 11:
            return ContactPasswordBackup{QStringLiteral("rel-%1").arg(i),
                                         QStringLiteral("q83vEjRWeJASNFZ4kBI0VniQEjRWeJASNFZ4kBI0Vng=")};
        case 12:
            return SharedVaultRecipientAdditionEvent{i % 9, QStringLiteral("srv-1"), QStringLiteral("Alice")};
        case 13:
            // The text is parsed while the corpus is built, outside the timed loops.
            return ConnectorAccountDataEditionEvent{
                id, {json::parse(R"({"type":"email","key":"mail","value":"a@b.c"})").as_object()}, date};
        case 14:
            return InternetAccountDeletionEvent{id};
        // Remainder 15 only. The object is wrapped as it stands, which puts the path for unknown
        // kinds into the measurements too.
        default:
            return UnknownEvent{json::parse(R"({"elId":"9_9","future":[1,2.5],"T":"someFutureKind"})").as_object()};
    }
}

// The three vectors run in parallel: index i is the same event in each.
struct Corpus {
    std::vector<KelvaroEvent> events;
    std::vector<boost::json::object> objects;
    std::vector<std::string> texts;
};

const Corpus& corpus() {
    // The lambda fills a local corpus that hides the static one, and runs on the first call only.
    // The benchmarks call this before their loops, so none of them times the building.
    static const Corpus c = [] {
        Corpus c;
        for (int i = 0; i < kEvents; ++i) {
            c.events.push_back(sampleEvent(i));
            c.objects.push_back(KelvaroEvent::toJsonSafe(c.events.back()));
            c.texts.push_back(json::write(boost::json::value(c.objects.back())));
        }
        return c;
    }();
    return c;
}

void BM_ReadEventsFromObjects(benchmark::State& state) {
    const Corpus& c = corpus();
    for (auto _ : state) {
        for (const boost::json::object& o : c.objects) benchmark::DoNotOptimize(KelvaroEvent::fromJsonSafe(o));
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}

void BM_ReadEventsFromText(benchmark::State& state) {
    const Corpus& c = corpus();
    for (auto _ : state) {
        // Parsing is part of what is timed here. The parsed value is a temporary that lives until
        // the end of the full expression, so its object stays valid during the conversion.
        // get_object does not check the kind, which holds because each text was written from an
        // object.
        for (const std::string& t : c.texts)
            benchmark::DoNotOptimize(KelvaroEvent::fromJsonSafe(json::parse(t).get_object()));
    }
    // Turns the result into events per second: the target of 500,000 means 200 ms for one
    // iteration.
    state.SetItemsProcessed(state.iterations() * kEvents);
}

void BM_WriteEventsToObjects(benchmark::State& state) {
    const Corpus& c = corpus();
    for (auto _ : state) {
        for (const KelvaroEvent& e : c.events) benchmark::DoNotOptimize(KelvaroEvent::toJsonSafe(e));
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}

void BM_WriteEventsToText(benchmark::State& state) {
    const Corpus& c = corpus();
    for (auto _ : state) {
        for (const KelvaroEvent& e : c.events)
            benchmark::DoNotOptimize(json::write(boost::json::value(KelvaroEvent::toJsonSafe(e))));
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}

BENCHMARK(BM_ReadEventsFromObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEventsFromText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteEventsToObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteEventsToText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
