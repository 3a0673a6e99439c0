// Imports, as the program makes them, and what each costs in time and memory.
//
// BM_ParseCsv times the reading of a CSV file of 10,000 rows alone (every delimiter trial, the
// header, the rows classified); BM_ImportIntoVault the reading, the events and the rebuild
// (importDataFromFile) into a fresh open personal vault. Argon2 takes no part.
//
// The others run the import story whole into a fresh open personal vault, from the file on disk
// to the answer the page is given: reading, parsing on a worker, the events queued, the state
// rebuilt and, for a file that imports, the synchronisation with the in-memory server and the
// vault saved. Each gives its time and, as peak_MB, the most the process's resident memory rose
// above what it held before the story (the worst of its iterations). Targets:
// - BM_StoryAtTheEntryBound: 100,000 accounts in 500 folders from one 12 MB CSV, the most one
//   import takes: under 10 s and 1 GB.
// - BM_ImportIntoVaultAtTheEntryBound: the same file through importDataFromFile alone, without
//   the synchronisation and the save that follow: the import's own share.
// - BM_ParseWorkbookAtTheEntryBound: the same accounts as a workbook, read alone: under 2 s and
//   300 MB.
// - BM_StoryDeepestFolderPathCsv: one row whose folder path has 30,000 levels (60 KB), placed in
//   its folder at the sixtieth level; BM_StoryDeepestKeePassGroups: 30,000 nested groups (some
//   850 KB), the entry at the bottom placed the same way: each under 1 s and 100 MB.
// - The refusals, each under 1 s and 300 MB, nothing queued:
//   BM_StoryRefusesTwoMillionRows (8 MB of CSV, over the entry bound),
//   BM_StoryRefusesOneSheetListedNinetyThousandTimes (a workbook of some 900 KB),
//   BM_StoryRefusesSharedStringInEveryRow (one string of 60 MB as the name and the address of
//   58,000 rows, some 75 KB of file), BM_StoryRefusesManyLargeSheets (20 sheets of 60 MB of rows,
//   some 4 MB of file), BM_StoryRefusesStyledEmptyRows (1,048,575 formatted empty rows: no
//   entry), BM_StoryRefusesJsonNestedHalfAMillionDeep.
// BM_ImportLongestValuesUpToTheTextCap: a string exactly as long as the longest value, in five
// columns of 100 rows, just under the text a workbook may give: the most a workbook makes the
// import work on, all of it imported.

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/external_models/perso_vault/raw_perso_vault_content.h"
#include "business_logic/services/csv/import_file_parse.h"
#include "business_logic/stories/csv/import_data_helper.h"
#include "business_logic/stories/csv/on_import_pressed.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/exceptions/export_exceptions.h"
#include "support/simulated_device.h"
#include "support/temp_dir.h"
#include "support/xlsx_workbook_writer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <functional>

#include <malloc.h>

namespace {

using namespace kelvaro;
using namespace kelvaro::testing;

constexpr int kRows = 10'000;

// A line of /proc/self/status in MB ("VmRSS", "VmHWM").
double statusMb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed().split(' ').front().toDouble() / 1024;
    return 0;
}

// What the process holds before a measure: the pages freed by what ran before go back, so that
// what the measure takes is counted rather than served from them.
double residentMb() {
    malloc_trim(0);
    return statusMb("VmRSS");
}

// The peak resident size starts again from what is resident now.
bool resetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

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

// Runs the work on a fresh open personal vault at each iteration, the work alone timed; peak_MB is
// the most the resident memory rose above what it was before the work (the worst iteration). The
// check is given the work's outcome, the vault and the events the work left queued; it gives an
// error text when they are not what the benchmark is about.
template <typename Work, typename Check>
void timeInFreshVaults(benchmark::State& state, Work work, Check check) {
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto network = std::make_unique<SimulatedNetwork>();
        auto device = std::make_unique<SimulatedDevice>(*network);
        auto vault = device->createVault(QStringLiteral("Perso"));
        device->env->roots->setCurrentVault(vault->publicDescription().index, false);
        QCoreApplication::processEvents();
        const std::size_t queued = vault->rawContent()->eventQueue.size();
        const double resident = residentMb();
        const bool peakReset = resetPeak();
        state.ResumeTiming();
        auto outcome = work(device->env, *vault);
        state.PauseTiming();
        peak = std::max(peak, statusMb("VmHWM") - resident);
        const std::size_t queuedAfter = vault->rawContent()->eventQueue.size();
        const char* error = peakReset ? check(outcome, *vault, queuedAfter > queued ? queuedAfter - queued : 0)
                                      : "the peak resident size cannot be reset here";
        vault.reset();
        device.reset();
        network.reset();
        if (error) {
            state.SkipWithError(error);
            break;
        }
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
}

// The import alone (importDataFromFile), its failure (none when it succeeded) and the events it
// queued checked.
template <typename Check>
void timeImports(benchmark::State& state, const QByteArray& bytes, ImportType type, Check check) {
    timeInFreshVaults(
        state,
        [&](const std::shared_ptr<DeviceEnvironment>&, PersoVaultOrchestrator& vault) {
            try {
                runTask(vault.importExport().importDataFromFile(bytes, type));
            } catch (...) {
                return std::current_exception();
            }
            return std::exception_ptr();
        },
        [&](const std::exception_ptr& failure, const PersoVaultOrchestrator&, std::size_t queued) {
            return check(failure, queued);
        });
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

// --- the story whole ---

// What the page was told.
struct StoryOutcome {
    bool imported = false;
    StoryFailure failure;
    bool otherFailure = false;  // the file could not be read
    std::size_t accounts = 0;
    std::size_t queued = 0;  // events the story left queued
};

// The import story on the file, what it told the page checked.
void timeStory(benchmark::State& state, const QString& fileName, const QByteArray& bytes,
               const std::function<const char*(const StoryOutcome&)>& check) {
    TempDir dir;
    const QString path = dir.file(fileName);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            state.SkipWithError("the file was not written");
            return;
        }
    }
    state.counters["file_KB"] = double(bytes.size()) / 1024;
    timeInFreshVaults(
        state,
        [&](const std::shared_ptr<DeviceEnvironment>& environment, PersoVaultOrchestrator&) {
            StoryOutcome outcome;
            ImportCallbacks callbacks{
                .pickFile = [path]() -> QCoro::Task<std::optional<PickFileResult>> { co_return PickFileResult{path}; },
                .onNoFileSelected = {},
                .onImported = [&outcome] { outcome.imported = true; },
                .onSyncFailure = {},
                .askDeleteImportedFile = {},
                .onFileSystemError = [&outcome] { outcome.otherFailure = true; },
                .onError =
                    [&outcome](StoryFailure failure) {
                        if (!outcome.failure) outcome.failure = failure;
                        if (!failure) outcome.otherFailure = true;
                    },
            };
            runTask(storyOnImportPressed(environment, std::move(callbacks)));
            return outcome;
        },
        [&](StoryOutcome& outcome, const PersoVaultOrchestrator& vault, std::size_t queued) {
            if (const auto unlocked = vault.unlockedState()) outcome.accounts = unlocked->internetAccounts.size();
            outcome.queued = queued;
            return check(outcome);
        });
}

// The story told the page the failure E, with nothing imported or queued.
template <typename E>
std::function<const char*(const StoryOutcome&)> refusedAs(std::function<bool(const E&)> expected = {}) {
    return [expected](const StoryOutcome& outcome) -> const char* {
        if (outcome.imported || outcome.accounts != 0 || outcome.queued != 0) return "something was imported";
        const auto* failure = dynamic_cast<const E*>(outcome.failure.get());
        if (!failure) return "not refused as expected";
        if (expected && !expected(*failure)) return "refused for another reason";
        return nullptr;
    };
}

std::function<bool(const ImportFileRefusedException&)> problem(ImportFileProblem expected) {
    return [expected](const ImportFileRefusedException& e) { return e.problem == expected; };
}

// 100,000 accounts in 500 folders: 12 MB.
QByteArray csvAtTheEntryBound() {
    QByteArray csv = "name,url,username,password,note,folder\n";
    csv.reserve(13 * 1024 * 1024);
    for (int i = 0; i < kMaxImportEntries; ++i)
        csv += QStringLiteral(
                   "Account number %1,https://login.site%1.example.com/session/new,user.%1@mail.example.org,"
                   "Pw-%1-xY7#kq2Lm,,Folder %2\n")
                   .arg(i)
                   .arg(i % 500)
                   .toUtf8();
    return csv;
}

void BM_StoryAtTheEntryBound(benchmark::State& state) {
    timeStory(state, QStringLiteral("accounts.csv"), csvAtTheEntryBound(), [](const StoryOutcome& outcome) {
        if (!outcome.imported || outcome.failure || outcome.otherFailure) return "the import failed";
        if (outcome.accounts != std::size_t(kMaxImportEntries)) return "accounts missing";
        return outcome.queued == 0 ? nullptr : "not synchronised";
    });
}
BENCHMARK(BM_StoryAtTheEntryBound)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The same file imported without the synchronisation that follows: the import's own share.
void BM_ImportIntoVaultAtTheEntryBound(benchmark::State& state) {
    timeImports(state, csvAtTheEntryBound(), ImportType::csv,
                [](const std::exception_ptr& failure, std::size_t queued) {
                    return allImported(failure, queued, std::size_t(kMaxImportEntries));
                });
}
BENCHMARK(BM_ImportIntoVaultAtTheEntryBound)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ParseWorkbookAtTheEntryBound(benchmark::State& state) {
    XlsxSheet sheet{QStringLiteral("Accounts"),
                    {{shared("name"), shared("url"), shared("username"), shared("password"), shared("folder")}}};
    for (int i = 0; i < kMaxImportEntries; ++i)
        sheet.rows.push_back({shared(QStringLiteral("Account number %1").arg(i)),
                              shared(QStringLiteral("https://login.site%1.example.com/session/new").arg(i)),
                              shared(QStringLiteral("user.%1@mail.example.org").arg(i)),
                              shared(QStringLiteral("Pw-%1-xY7#kq2Lm").arg(i)),
                              shared(QStringLiteral("Folder %1").arg(i % 500))});
    const QByteArray workbook = xlsxWorkbook({sheet});
    state.counters["file_KB"] = double(workbook.size()) / 1024;
    double peak = 0;
    for (auto _ : state) {
        const double resident = residentMb();
        resetPeak();
        const auto rows = parseImportFile(workbook, ImportType::xlsx, kImportLimits);
        peak = std::max(peak, statusMb("VmHWM") - resident);
        if (rows.size() != std::size_t(kMaxImportEntries)) {
            state.SkipWithError("rows missing");
            break;
        }
    }
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_ParseWorkbookAtTheEntryBound)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One account whose folder is placed at the sixtieth level of its path, and named.
const char* placedAtTheDeepestFolder(const StoryOutcome& outcome) {
    if (!outcome.imported || outcome.accounts != 1) return "the account was not imported";
    const auto* placed = dynamic_cast<const ImportFolderTooDeepException*>(outcome.failure.get());
    return placed && placed->entryNames.size() == 1 ? nullptr : "the account placed higher was not named";
}

constexpr int kLevels = 30'000;

void BM_StoryDeepestFolderPathCsv(benchmark::State& state) {
    QStringList levels;
    for (int i = 0; i < kLevels; ++i) levels << QString::number(i % 10);
    timeStory(state, QStringLiteral("deep.csv"),
              "name,url,folder\nDeep,https://deep.example," + levels.join(QLatin1Char('/')).toUtf8() + "\n",
              placedAtTheDeepestFolder);
}
BENCHMARK(BM_StoryDeepestFolderPathCsv)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_StoryDeepestKeePassGroups(benchmark::State& state) {
    QByteArray xml = "<KeePassFile><Root>";
    for (int i = 0; i < kLevels; ++i) xml += "<Group><Name>g</Name>";
    xml += "<Entry><String><Key>Title</Key><Value>Bottom</Value></String></Entry>";
    xml += QByteArray("</Group>").repeated(kLevels) + "</Root></KeePassFile>";
    timeStory(state, QStringLiteral("deep.xml"), xml, placedAtTheDeepestFolder);
}
BENCHMARK(BM_StoryDeepestKeePassGroups)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_StoryRefusesTwoMillionRows(benchmark::State& state) {
    timeStory(state, QStringLiteral("rows.csv"), "name,password\n" + QByteArray("D,1\n").repeated(2'000'000),
              refusedAs<TooManyImportEntriesException>());
}
BENCHMARK(BM_StoryRefusesTwoMillionRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_StoryRefusesOneSheetListedNinetyThousandTimes(benchmark::State& state) {
    timeStory(state, QStringLiteral("listed.xlsx"), workbookListingOneSheet(90'000),
              refusedAs<ImportFileRefusedException>(problem(ImportFileProblem::damaged)));
}
BENCHMARK(BM_StoryRefusesOneSheetListedNinetyThousandTimes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void BM_StoryRefusesSharedStringInEveryRow(benchmark::State& state) {
    timeStory(state, QStringLiteral("shared.xlsx"),
              workbookSharingOneString(60 * 1024 * 1024, 58'000, {QStringLiteral("name"), QStringLiteral("url")}),
              refusedAs<ImportFileRefusedException>(problem(ImportFileProblem::tooLarge)));
}
BENCHMARK(BM_StoryRefusesSharedStringInEveryRow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_StoryRefusesManyLargeSheets(benchmark::State& state) {
    timeStory(state, QStringLiteral("sheets.xlsx"), workbookOfLargeSheets(20, 60 * 1024 * 1024),
              refusedAs<ImportFileRefusedException>(problem(ImportFileProblem::tooLarge)));
}
BENCHMARK(BM_StoryRefusesManyLargeSheets)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_StoryRefusesStyledEmptyRows(benchmark::State& state) {
    timeStory(state, QStringLiteral("empty.xlsx"), workbookOfStyledEmptyRows(1'048'575),
              refusedAs<ImportFileRefusedException>(problem(ImportFileProblem::noEntry)));
}
BENCHMARK(BM_StoryRefusesStyledEmptyRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_StoryRefusesJsonNestedHalfAMillionDeep(benchmark::State& state) {
    timeStory(state, QStringLiteral("deep.json"), QByteArray(500'000, '[') + QByteArray(500'000, ']'),
              refusedAs<ImportFileRefusedException>(problem(ImportFileProblem::damaged)));
}
BENCHMARK(BM_StoryRefusesJsonNestedHalfAMillionDeep)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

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
