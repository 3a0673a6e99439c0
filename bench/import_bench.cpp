// The import of 10,000 rows, as the program makes it: the CSV file read (every delimiter trial, the
// header, the rows classified), then, into an open personal vault, the folders and one creation
// event per row built and queued together and the state rebuilt from the whole log. Argon2 (the
// vault file written by the synchronisation that follows) takes no part.
//
// BM_ParseCsv times the reading alone; BM_ImportIntoVault the reading, the events and the rebuild
// (importDataFromFile), each into a fresh vault.
//
// Workbooks whose one shared string fills many cells, small on disk, each imported into a fresh
// vault as above:
// - BM_ImportSharedStringInEveryRow: a string of 60 MB as the name and the address of 58,000
//   rows (some 75 KB of file, 63 MB inflated), refused once its uses have given as much text as
//   a workbook may hold;
// - BM_ImportLongestValuesUpToTheTextCap: a string exactly as long as the longest value, in five
//   columns of 100 rows, just under that text: the most a workbook makes the import work on, all
//   of it imported.

#include "business_logic/external_models/perso_vault/raw_perso_vault_content.h"
#include "business_logic/services/csv/import_file_parse.h"
#include "business_logic/stories/csv/import_data_helper.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/exceptions/export_exceptions.h"
#include "support/simulated_device.h"
#include "support/xlsx_workbook_writer.h"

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

// Imports the file into a fresh vault at each iteration, the import alone timed. The check is
// given the import's failure (none when it succeeded) and the events it queued; it gives an error
// text when they are not what the benchmark is about.
template <typename Check>
void timeImports(benchmark::State& state, const QByteArray& bytes, ImportType type, Check check) {
    for (auto _ : state) {
        state.PauseTiming();
        auto network = std::make_unique<SimulatedNetwork>();
        auto device = std::make_unique<SimulatedDevice>(*network);
        auto vault = device->createVault(QStringLiteral("Perso"));
        const std::size_t before = vault->rawContent()->eventQueue.size();
        state.ResumeTiming();
        std::exception_ptr failure;
        try {
            runTask(vault->importExport().importDataFromFile(bytes, type));
        } catch (...) {
            failure = std::current_exception();
        }
        state.PauseTiming();
        const char* error = check(failure, vault->rawContent()->eventQueue.size() - before);
        vault.reset();
        device.reset();
        network.reset();
        if (error) {
            state.SkipWithError(error);
            break;
        }
        state.ResumeTiming();
    }
}

const char* allImported(const std::exception_ptr& failure, std::size_t queued, std::size_t rows) {
    if (failure) return "the import failed";
    return queued < rows ? "rows missing" : nullptr;
}

void BM_ImportIntoVault(benchmark::State& state) {
    const QByteArray csv = csvOfRows(kRows);
    timeImports(state, csv, ImportType::csv, [](const std::exception_ptr& failure, std::size_t queued) {
        return allImported(failure, queued, kRows);
    });
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ImportIntoVault)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_ImportSharedStringInEveryRow(benchmark::State& state) {
    const QByteArray workbook =
        workbookSharingOneString(60 * 1024 * 1024, 58'000, {QStringLiteral("name"), QStringLiteral("url")});
    state.counters["file_KB"] = double(workbook.size()) / 1024;
    timeImports(state, workbook, ImportType::xlsx, [](const std::exception_ptr& failure, std::size_t queued) {
        try {
            if (failure) std::rethrow_exception(failure);
        } catch (const ImportFileRefusedException& e) {
            if (e.problem == ImportFileProblem::tooLarge && queued == 0) return static_cast<const char*>(nullptr);
        } catch (...) {
        }
        return "not refused as too large";
    });
}
BENCHMARK(BM_ImportSharedStringInEveryRow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImportLongestValuesUpToTheTextCap(benchmark::State& state) {
    const QStringList columns{QStringLiteral("name"), QStringLiteral("url"), QStringLiteral("username"),
                              QStringLiteral("password"), QStringLiteral("note")};
    constexpr int kLongRows = 100;
    // Under the cap with the header's few characters.
    static_assert(std::int64_t(kLongRows) * 5 * kImportLimits.maxValueLength + 64 <= kImportLimits.maxRepeatedText);
    const QByteArray workbook = workbookSharingOneString(kImportLimits.maxValueLength, kLongRows, columns);
    state.counters["file_KB"] = double(workbook.size()) / 1024;
    timeImports(state, workbook, ImportType::xlsx, [](const std::exception_ptr& failure, std::size_t queued) {
        return allImported(failure, queued, kLongRows);
    });
}
BENCHMARK(BM_ImportLongestValuesUpToTheTextCap)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
