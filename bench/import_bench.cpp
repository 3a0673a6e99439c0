// The import of 10,000 rows, as the program makes it: the CSV file read (every delimiter trial, the
// header, the rows classified), then, into an open personal vault, the folders and one creation
// event per row built and queued together and the state rebuilt from the whole log. Argon2 (the
// vault file written by the synchronisation that follows) takes no part.
//
// BM_ParseCsv times the reading alone; BM_ImportIntoVault the reading, the events and the rebuild
// (importDataFromFile), each into a fresh vault.

#include "business_logic/services/csv/import_file_parse.h"
#include "business_logic/external_models/perso_vault/raw_perso_vault_content.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "support/simulated_device.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

using namespace kelvaro;
using namespace kelvaro::testing;

constexpr int kRows = 10'000;

// Rows of a common layout: 100 folders of two levels, an address, a note in one row of four, a
// one-time password in one of ten, some quoted cells.
QByteArray csvOfRows(int rows) {
    QByteArray csv = "name,url,username,password,note,folder,totp\r\n";
    for (int i = 0; i < rows; ++i) {
        csv += QStringLiteral(
                   "Site %1,https://site%1.example.com/login,user%1@mail.example,\"p,w\"\"%1\",%2,"
                   "Group %3/Sub %4,%5\r\n")
                   .arg(i)
                   .arg(i % 4 == 0 ? QStringLiteral("\"a note\nof two lines\"") : QString())
                   .arg(i % 10)
                   .arg(i % 100)
                   .arg(i % 10 == 0 ? QStringLiteral("otpauth://totp/x?secret=JBSWY3DPEHPK3PXP") : QString())
                   .toUtf8();
    }
    return csv;
}

void BM_ParseCsv(benchmark::State& state) {
    const QByteArray csv = csvOfRows(kRows);
    for (auto _ : state) benchmark::DoNotOptimize(parseImportFile(csv, ImportType::csv));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ParseCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportIntoVault(benchmark::State& state) {
    const QByteArray csv = csvOfRows(kRows);
    for (auto _ : state) {
        state.PauseTiming();
        auto network = std::make_unique<SimulatedNetwork>();
        auto device = std::make_unique<SimulatedDevice>(*network);
        auto vault = device->createVault(QStringLiteral("Perso"));
        state.ResumeTiming();
        runTask(vault->importExport().importDataFromFile(csv, ImportType::csv));
        state.PauseTiming();
        if (vault->rawContent()->eventQueue.size() < std::size_t(kRows)) state.SkipWithError("rows missing");
        vault.reset();
        device.reset();
        network.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ImportIntoVault)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
