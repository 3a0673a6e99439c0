// Cost of exporting a large vault: 10,000 entries in 100 folders, sorted and encoded to each
// format. Targets: PDF in under 5 s, CSV, XLSX and JSON in under 1 s each.

#include "business_logic/services/export/export_encode.h"
#include "business_logic/services/csv/export_structure.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace kelvaro;

constexpr int kEntries = 10000;

std::vector<ExportStructure> largeVault() {
    std::vector<ExportStructure> entries;
    entries.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        const QString n = QString::number(i);
        entries.push_back(ExportStructure{
            .name = QStringLiteral("Account %1 of the site").arg(n),
            .urls = {QStringLiteral("https://site%1.example.com/login?next=/home").arg(n)},
            .username = QStringLiteral("user%1@mail.example").arg(n),
            .password = QStringLiteral("Pw-%1-xK9!qL2#").arg(n),
            // One entry in five has a note of two lines, one in ten a one-time-password secret.
            .note = i % 5 == 0 ? QStringLiteral("Security question: first pet\nAnswer kept here %1").arg(n) : QString(),
            .folder = QStringLiteral("Folder %1/Sub %2").arg(i % 20).arg(i % 5),
            .totp = i % 10 == 0 ? QStringLiteral("otpauth://totp/?secret=JBSWY3DPEHPK3PXP") : QString(),
            .elementId = QStringLiteral("1_%1").arg(n)});
    }
    return entries;
}

void BM_Export(benchmark::State& state) {
    const auto format = ExportFormat(state.range(0));
    const std::vector<ExportStructure> vault = largeVault();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto entries = vault;
        sortExportEntries(entries);
        bytes = std::size_t(encodeExport(format, entries, QDate(2026, 12, 15)).size());
    }
    state.SetLabel(exportFormatName(format).toStdString());
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_Export)
    ->ArgName("format")
    ->Arg(int(ExportFormat::csv))
    ->Arg(int(ExportFormat::xlsx))
    ->Arg(int(ExportFormat::pdf))
    ->Arg(int(ExportFormat::json))
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The PDF lays out its text with the platform's fonts; no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
