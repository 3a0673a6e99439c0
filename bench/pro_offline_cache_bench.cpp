// The offline copy of a pro vault whose ciphertext is 50 MB (a vault of some 100,000 accounts):
// what each change of the vault, or of one of its shared vaults, costs to write it again, as the
// pro synchronisation awaits it behind the loader (medians and worst of the iterations, in ms).

#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/persistors/pro_vault_offline_cache_persistor.h"
#include "business_logic/stories/pro_vault/pro_vault_offline_cache.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace {

using namespace kelvaro;
using namespace kelvaro::testing;

// 50 << 20 gives 52,428,800 padding characters, which take about 100 MB as a QString since each is
// a two-byte unit.
constexpr qsizetype kCiphertextBytes = qsizetype(50) << 20;

// The version is put into the short header before the padding is appended, so successive texts
// differ while the padding keeps its size.
QString ciphertext(int version) {
    return QStringLiteral("formatP003-argon2id13-2-67108864-c2FsdHNhbHRzYWx0c2E=-Q0hBTExFTkdF-UkVTUE9OU0U=-%1-")
               .arg(version) +
           QString(kCiphertextBytes, QLatin1Char('A'));
}

// Only the last field follows the version; the identity and the 64 KB of padding stay the same
// from one call to the next.
ProSharedVaultRemoteData sharedVault(int version) {
    return ProSharedVaultRemoteData{1,
                                    QStringLiteral("Team"),
                                    AccessLevel::EditorAccess,
                                    QStringLiteral("formatK002-bm9uY2U=-") + QString(64 * 1024, QLatin1Char('B')),
                                    QStringLiteral("key"),
                                    QString::number(version)};
}

// Sorts its own copy, so the caller's order is kept. Seven values give index 3, the fourth
// smallest; an even count gives the upper of the two middle values.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_ChangeProOfflineCopy(benchmark::State& state) {
    TempDir dir;
    auto persistor = std::make_shared<ProVaultOfflineCachePersistor>(KelvaroFiles::inDirectory(dir.path()));
    ProVaultOfflineCache cache(persistor, std::make_shared<RecordingErrorReporter>());
    // Written before the loop, so that even the first iteration, at version 1, changes a copy that
    // already exists at version 0.
    runTask(cache.updateFullOfflineCache(true, true, QStringLiteral("0"), ciphertext(0), {sharedVault(0)}, 1));
    const bool ofTheVault = state.range(0) == 0;
    std::vector<double> times;
    int version = 0;
    for (auto _ : state) {
        // Building the large string stays out of both clocks, and is done in both modes even
        // though only the first passes it on.
        state.PauseTiming();
        const QString data = ciphertext(++version);
        QElapsedTimer timer;
        timer.start();
        state.ResumeTiming();
        if (ofTheVault)
            runTask(cache.updateProVaultOfflineCache(true, QString::number(version), data, 1));
        else
            runTask(cache.updateProSharedVaultOfflineCache(true, sharedVault(version), 1));
        // The library's clock stops before the own timer is read; 2,500,000 ns is stored as 2.5
        // ms.
        state.PauseTiming();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        state.ResumeTiming();
    }
    state.counters["median_ms"] = median(times);
    // max_element returns end() for an empty vector, which must not be dereferenced.
    state.counters["worst_ms"] = times.empty() ? 0 : *std::max_element(times.begin(), times.end());
}
// 0: the vault's ciphertext changed; 1: a shared vault's.
BENCHMARK(BM_ChangeProOfflineCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(7)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows from argv, so a leftover argument ends the run
    // with 1 before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
