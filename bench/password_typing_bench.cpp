// What one keystroke costs the UI thread in a password field whose strength is weighed at each
// change: the account form (its feedback) and the master-password page (its strength bar, with
// the estimator's 2,049 known words). A password of 20, 60 or 200 characters is typed one key at
// a time, each key in a turn of its own, as the user types. For each key: the UI thread's own
// (CPU) time of the keystroke's task, and of every task the estimates arrived in; medians over the
// keys, in milliseconds, and their worst (…_max). Beside them, what weighing the whole text
// within the keystroke would cost (inline_ms). Bar: every task of a keystroke under 4 ms, half a
// 120 Hz frame. Each text's estimate must be shown once the typing stops.

#include "gui/pages/account_form/internet_account_form_view_model.h"
#include "gui/pages/master_password/create_master_password_view_model.h"
#include "gui/values/strength_weigher.h"

#include "timed_application.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using namespace kelvaro;
using kelvaro::bench::TimedApplication;

// A password as typed: words, digits and symbols, no single pattern over its length.
QString passwordOf(int length) {
    const QString source = QStringLiteral(
        "Tr0mbone-Quiet#river7&maple!Sunset42?glacier_Orbit9*velvet+Harbor3=lantern~Pixel8^cobalt%Meadow5"
        "$thunder/Falcon1@willow;Quartz6<ember>Nimbus2|saffron:Tundra4{juniper}Vortex0[amber]Zephyr7(lotus)"
        ".Cinder3,mosaic");
    return source.left(length);
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double threadMs() {
    return double(TimedApplication::threadCpuNs()) / 1e6;
}

// Types the text key by key: each key in its own turn, then the turns the estimates come back
// in, until the worker is idle. Returns the keystrokes' task times and the arrivals' worst.
struct Typed {
    std::vector<double> keystrokes;
    std::vector<double> arrivals;
};

Typed typeKeyByKey(const QString& text, const std::function<void(const QString&)>& setText) {
    Typed typed;
    for (qsizetype n = 1; n <= text.size(); ++n) {
        const double start = threadMs();
        setText(text.left(n));
        typed.keystrokes.push_back(threadMs() - start);
        // The estimates that are back by now arrive, each in a task of its own.
        auto* app = static_cast<TimedApplication*>(QCoreApplication::instance());
        app->longestTaskCpuNs = 0;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        typed.arrivals.push_back(double(app->longestTaskCpuNs) / 1e6);
    }
    StrengthWeigher::waitForTheWorker();
    auto* app = static_cast<TimedApplication*>(QCoreApplication::instance());
    app->longestTaskCpuNs = 0;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    typed.arrivals.push_back(double(app->longestTaskCpuNs) / 1e6);
    return typed;
}

void report(benchmark::State& state, const std::vector<double>& keystrokes, const std::vector<double>& arrivals,
            const std::vector<double>& inlines) {
    state.counters["keystroke_ms"] = median(keystrokes);
    state.counters["keystroke_ms_max"] = *std::max_element(keystrokes.begin(), keystrokes.end());
    state.counters["arrival_ms"] = median(arrivals);
    state.counters["arrival_ms_max"] = *std::max_element(arrivals.begin(), arrivals.end());
    state.counters["inline_ms"] = median(inlines);
}

void BM_AccountFormTyping(benchmark::State& state) {
    const QString password = passwordOf(int(state.range(0)));
    std::vector<double> keystrokes, arrivals, inlines;
    for (auto _ : state) {
        InternetAccountFormViewModel form({}, {});
        const Typed typed = typeKeyByKey(password, [&](const QString& text) { form.setPassword(text); });
        keystrokes.insert(keystrokes.end(), typed.keystrokes.begin(), typed.keystrokes.end());
        arrivals.insert(arrivals.end(), typed.arrivals.begin(), typed.arrivals.end());
        // The feedback shown is that of the whole text.
        const KelvaroZxcvbn estimator(false);
        const double start = threadMs();
        const auto whole = estimator.estimate(password);
        inlines.push_back(threadMs() - start);
        if (form.state().warning != whole.feedback.warning)
            state.SkipWithError("the last text's feedback is not shown");
    }
    report(state, keystrokes, arrivals, inlines);
}
BENCHMARK(BM_AccountFormTyping)->Arg(20)->Arg(60)->Arg(200)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_MasterPasswordTyping(benchmark::State& state) {
    const QString password = passwordOf(int(state.range(0)));
    std::vector<double> keystrokes, arrivals, inlines;
    for (auto _ : state) {
        CreateMasterPasswordViewModel::Dependencies deps;
        deps.locale = QStringLiteral("en");
        CreateMasterPasswordViewModel page(std::move(deps));
        const Typed typed = typeKeyByKey(password, [&](const QString& text) { page.setPassword(text); });
        keystrokes.insert(keystrokes.end(), typed.keystrokes.begin(), typed.keystrokes.end());
        arrivals.insert(arrivals.end(), typed.arrivals.begin(), typed.arrivals.end());
        const double start = threadMs();
        const auto whole = page.strengthOf(password);
        inlines.push_back(threadMs() - start);
        if (page.state().strength != whole) state.SkipWithError("the last text's strength is not shown");
    }
    report(state, keystrokes, arrivals, inlines);
}
BENCHMARK(BM_MasterPasswordTyping)->Arg(20)->Arg(60)->Arg(200)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    TimedApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
