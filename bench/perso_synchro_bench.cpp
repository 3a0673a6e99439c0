// Synchronising a personal vault. Targets: a device synchronisation that receives 10,000 new
// events (fetch, decrypt, fold, persist; fast Argon2 limits) in under 1 s; the conflict
// resolution of 1,000 received edits against a queue of 1,000 events in under 50 ms.
//
// The devices run on the in-memory fake personal server of the tests.

#include "business_logic/external_models/events/kelvaro_event.h"
#include "business_logic/services/cryptography/secret_bytes.h"
#include "foundation/json_io.h"
#include "business_logic/external_models/perso_vault/raw_perso_vault_content.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "support/simulated_device.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <boost/json.hpp>

namespace {

using namespace kelvaro;
using namespace kelvaro::testing;

constexpr int kReceived = 10'000;
constexpr int kConflicts = 1'000;

// Minutes run on past the hour and the day, as they are added in seconds to 10:00 on 15 January:
// at(1999) is 19:19 on 16 January.
DateTime at(int minute) {
    return DateTime::local(2026, 1, 15, 10, 0, 0).addSeconds(minute * 60);
}

// Targets wrap every 500 edits while names do not: nameEdit(3, …) and nameEdit(503, …) both rename
// element 1_3, to "Name 3" and "Name 503".
KelvaroEvent nameEdit(int i, int minute) {
    return InternetAccountNameEditionEvent{QStringLiteral("1_%1").arg(i % 500), QStringLiteral("Name %1").arg(i),
                                           at(minute)};
}

// A vault registered by device A holding `count` events on the server, and device B paired to it.
struct TwoDevices {
    // Declared before the devices, which are constructed from it, and so destroyed after them.
    SimulatedNetwork network;
    SimulatedDevice a{network}, b{network};
    std::shared_ptr<PersoVaultOrchestrator> onA, onB;

    // A's queue is filled and synchronised before B takes over A's metadata, so B shares the
    // synchronisation identifiers A holds by then. With a count of 0 nothing is queued, and only
    // the pairing is set up.
    explicit TwoDevices(int count) {
        onA = a.createVault("Perso");
        auto& queue = onA->mutableRawContent().eventQueue;
        for (int i = 0; i < count; ++i) {
            if (i % 5 == 0) {
                InternetAccountCreationEvent created;
                created.elId = QStringLiteral("1_%1").arg(i % 500);
                created.name = QStringLiteral("Site %1").arg(i);
                created.urls = {QStringLiteral("https://site%1.example").arg(i)};
                created.login = QStringLiteral("me@example.com");
                created.pwd = QStringLiteral("correct horse battery staple %1").arg(i);
                created.parentID = QStringLiteral("0_0");
                created.date = at(0);
                queue.push_back(created);
            } else {
                queue.push_back(nameEdit(i, i));
            }
        }
        runTask(onA->synchro().launchDeviceSynchro());
        onB = b.createVault("Perso");
        onB->mutableRawContent().metadata = onA->rawContent()->metadata;
        // Must follow the copy of the whole metadata, which would otherwise put A's device index
        // back.
        onB->mutableRawContent().metadata.currentDeviceIndex = 2;
    }

    // Device B as before its first synchronisation.
    void resetB() {
        // The metadata is left alone, so B stays paired and can synchronise again.
        auto& content = onB->mutableRawContent();
        content.eventList.clear();
        content.eventQueue.clear();
    }
};

void BM_DeviceSynchroReceiving10000Events(benchmark::State& state) {
    TwoDevices devices(kReceived);
    for (auto _ : state) {
        state.PauseTiming();
        // Without this, iterations after the first would start with the events already in B's
        // list.
        devices.resetB();
        state.ResumeTiming();
        runTask(devices.onB->synchro().launchDeviceSynchroThenRefreshState());
    }
    // Looks at what the last iteration left, since each one begins by emptying B.
    if (devices.onB->rawContent()->eventList.size() < std::size_t(kReceived)) state.SkipWithError("events lost");
}
BENCHMARK(BM_DeviceSynchroReceiving10000Events)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ConflictsOf1000ReceivedEditsAgainstA1000EventQueue(benchmark::State& state) {
    TwoDevices devices(0);
    std::vector<KelvaroEvent> received;
    // Received edits fall on odd minutes and queued ones on even minutes, so no two dates
    // coincide. Element 1_3 is received at minutes 7 and 1007 and queued at minutes 6 and 1006:
    // the first received edit is newer than one queued edit and older than the other.
    for (int i = 0; i < kConflicts; ++i) received.push_back(nameEdit(i, 2 * i + 1));
    std::vector<KelvaroEvent> queued;
    for (int i = 0; i < kConflicts; ++i) queued.push_back(nameEdit(i, 2 * i));
    for (auto _ : state) {
        state.PauseTiming();
        // Copied, not moved, so each iteration meets the same 1,000 queued events whatever the
        // previous one did to the queue.
        devices.onB->mutableRawContent().eventQueue = queued;
        state.ResumeTiming();
        for (const auto& event : received) {
            devices.onB->synchro().dropLocalDuplicatedEvents(event);
            // The result is dereferenced unchecked, which relies on the received list holding
            // nothing but name edits.
            const auto edit = asEditionEvent(event);
            devices.onB->synchro()._resolveEditionConflicts(event.index(), edit->elId, edit->date);
        }
    }
}
BENCHMARK(BM_ConflictsOf1000ReceivedEditsAgainstA1000EventQueue)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Constructed before the benchmarks run, because the devices' asynchronous work relies on Qt's
    // event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
