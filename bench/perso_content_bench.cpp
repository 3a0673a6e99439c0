// Reading and writing the plaintext of a personal vault holding 50,000 numbered events of
// mixed kinds (target: under 150 ms each way).
//
// BM_UnlockQueueOfLongValues opens, with its password, a vault saved with 60 MB of values of
// 250,000 characters in its queue (a long-notes import made offline), as the program does after
// a restart: the file read, checked, decrypted and parsed, the state folded. Its counters give
// the file's size, the peak resident size above the locked vault's during the unlock, and that
// peak over the file's size (target: about 2). Argon2 runs at the tests' small limits.

#include "business_logic/external_models/perso_vault/raw_perso_vault_content.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/background_threads.h"
#include "support/simulated_device.h"

#include "resident_size.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

using namespace kelvaro;
using namespace kelvaro::testing;
using kelvaro::bench::resetPeak;
using kelvaro::bench::statusBytes;

constexpr int kEventCount = 50'000;

// Event bodies with "%d" standing for the element number: creations, edits, moves and
// deletions, and now and then a kind this version does not know (kept as it came).
constexpr std::array<const char*, 7> kTemplates{
    R"({"elId":"1_%d","name":"Account %d","urls":["https://site%d.example.com/login"],"login":"user%d@example.com","pwd":"pw-%d-Xq9!kL2#","note":null,"totp":null,"parentID":"0_0","date":"2024-03-05T14:07:09.120345","T":"createInternetAccount"})",
    R"({"elId":"1_%d","pwd":"new-%d-Zr4$","date":"2024-03-06T09:00:00.000","T":"editInternetAccountPassword"})",
    R"({"elId":"1_%d","name":"Renamed %d","date":"2024-03-06T09:00:01.500","T":"editInternetAccountName"})",
    R"({"elId":"1_%d","name":"Code %d","code":"%d","parentID":"0_0","note":"door","T":"createSecureCode"})",
    R"({"elId":"1_%d","name":"Folder %d","parentID":"0_0","T":"createFolder"})",
    R"({"elId":"1_%d","parentID":"1_%d","date":"2024-03-07T10:11:12.131","T":"moveInternetAccount"})",
    R"({"elId":"1_%d","T":"deleteSecureCode"})",
};
constexpr const char* kUnknownKind = R"({"elId":"1_%d","payload":{"n":%d,"tags":["a","b"]},"T":"futureKind"})";
constexpr int kUnknownEvery = 1000;

std::string buildVaultText() {
    std::string text = R"({"eventList":{)";
    char buf[512];
    for (int i = 1; i <= kEventCount; ++i) {
        const char* pattern = i % kUnknownEvery == 0 ? kUnknownKind : kTemplates[std::size_t(i) % kTemplates.size()];
        std::snprintf(buf, sizeof buf, pattern, i, i, i, i, i);
        if (i > 1) text += ',';
        text += '"' + std::to_string(i) + "\":" + buf;
    }
    text +=
        R"(},"eventQueue":[],"metadata":{"currentDeviceIndex":1,"syncID":"sync","syncAuthCode":"abcdefghijklmnopqrstuv",)"
        R"("syncKey":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=","lastElementIndex":50000}})";
    return text;
}

const std::string& vaultText() {
    static const std::string text = buildVaultText();
    return text;
}

void BM_ReadPersoVaultContent(benchmark::State& state) {
    const std::string& text = vaultText();
    for (auto _ : state) {
        RawPersoVaultContent content = RawPersoVaultContent::fromJsonString(text);
        benchmark::DoNotOptimize(content.eventList.size());
    }
    state.SetItemsProcessed(state.iterations() * kEventCount);
    state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
}
BENCHMARK(BM_ReadPersoVaultContent)->Unit(benchmark::kMillisecond);

void BM_WritePersoVaultContent(benchmark::State& state) {
    const RawPersoVaultContent content = RawPersoVaultContent::fromJsonString(vaultText());
    if (content.toJsonString() != vaultText()) state.SkipWithError("the written text differs from the text read");
    for (auto _ : state) {
        std::string written = content.toJsonString();
        benchmark::DoNotOptimize(written.data());
    }
    state.SetItemsProcessed(state.iterations() * kEventCount);
}
BENCHMARK(BM_WritePersoVaultContent)->Unit(benchmark::kMillisecond);

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

constexpr int kLongValues = 240;  // 60 MB
constexpr int kLongValueLength = 250'000;

// A device whose vault queues the long values, saved and locked.
struct LongValuesVault {
    const QString password = QStringLiteral("long values");
    SimulatedNetwork network;
    SimulatedDevice device{network};
    std::shared_ptr<PersoVaultOrchestrator> vault;
    std::int64_t index = 0;
    double fileBytes = 0;

    LongValuesVault() {
        vault = device.createVault(QStringLiteral("Perso"), password);
        index = vault->publicDescription().index;
        auto& queue = vault->mutableRawContent().eventQueue;
        for (int i = 0; i < kLongValues; ++i)
            queue.push_back(SecureCodeCreationEvent{QStringLiteral("1_%1").arg(i), QStringLiteral("Note %1").arg(i),
                                                    QString::number(i), QStringLiteral("0_0"),
                                                    QString(kLongValueLength, QLatin1Char('a' + i % 26))});
        runTask(vault->file().persist());
        fileBytes = double(runTask(device.vaultFiles->read(index))->size());
        lock();
    }

    void lock() {
        vault->lock();
        while (vault->rawContent()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        // Until the workers that free the content are done (their threads stay, as in the program).
        for (QThreadPool* pool : {&backgroundPool(), QThreadPool::globalInstance()})
            while (pool->activeThreadCount() > 0) QThread::msleep(1);
        QCoreApplication::processEvents();
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    }
};

void BM_UnlockQueueOfLongValues(benchmark::State& state) {
    LongValuesVault long_;
    std::vector<double> peaks;
    for (auto _ : state) {
        state.PauseTiming();
        const double locked = statusBytes("VmRSS");
        const bool reset = resetPeak();
        state.ResumeTiming();
        runTask(long_.vault->password().authWithPassword(long_.password));
        state.PauseTiming();
        if (reset) peaks.push_back(statusBytes("VmHWM") - locked);
        if (long_.vault->rawContent()->eventQueue.size() < std::size_t(kLongValues))
            state.SkipWithError("the vault did not open whole");
        long_.lock();
        state.ResumeTiming();
    }
    state.counters["file_mb"] = long_.fileBytes / (1 << 20);
    state.counters["peak_above_locked_mb"] = median(peaks) / (1 << 20);
    state.counters["peak_over_file"] = median(peaks) / long_.fileBytes;
}
BENCHMARK(BM_UnlockQueueOfLongValues)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
