// Strength estimator timings on the corpus of bench/data (tools/zxcvbn_data/make_bench_corpus.py),
// side by side with the C port of the public estimator when the build found it (libzxcvbn):
// microseconds of processor time per password for each and their ratio, by length bucket.
// Bars: ours ≤ 0.8 × the C port overall and in every bucket up to 40 characters, ≤ 1 × at 200
// characters; the first evaluation in a fresh process < 20 ms.
// Run on one core: taskset -c 2 build/bench/bench/zxcvbn_bench
//
// After timing, the estimates of the whole corpus are compared with those recorded in
// bench/data/zxcvbn_estimates.txt: an estimator made faster must estimate as before, and the
// program fails, naming the passwords that differ, when it does not. `zxcvbn_bench --write-estimates`
// records them again, after a change that is meant to change them.

#include "zxcvbn/zxcvbn.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#ifdef KELVARO_HAVE_C_PORT
#include <zxcvbn.h>
#endif

namespace {

using kelvaro::zxcvbn::Zxcvbn;

struct Password {
    QString text;
    std::string utf8;
};

std::vector<Password> readCorpus(const char* name) {
    QFile file(QStringLiteral(KELVARO_BENCH_DATA_DIR "/zxcvbn_%1.txt").arg(QLatin1String(name)));
    std::vector<Password> passwords;
    if (!file.open(QIODevice::ReadOnly)) return passwords;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty()) passwords.push_back({QString::fromUtf8(line), line.toStdString()});
    return passwords;
}

const QStringList userInputs{QStringLiteral("kelvaro"), QStringLiteral("example.com")};

// Must run first: nothing before it may touch the estimator.
void BM_FirstEvaluation(benchmark::State& state) {
    for (auto _ : state) {
        Zxcvbn estimator;
        benchmark::DoNotOptimize(estimator.evaluate(QStringLiteral("Soleil2024!x"), userInputs));
    }
}
BENCHMARK(BM_FirstEvaluation)->Iterations(1)->Unit(benchmark::kMillisecond);

std::vector<Password> bucket(const char* name) {
    const std::string wanted = name;
    if (wanted == "joined200" || wanted == "random200") return readCorpus(name);
    std::vector<Password> selected;
    for (Password& password : readCorpus("ordinary")) {
        const qsizetype n = password.text.size();
        if (wanted == "all" || (wanted == "le12" && n <= 12) || (wanted == "13to40" && n > 12 && n <= 40) ||
            (wanted == "gt40" && n > 40))
            selected.push_back(std::move(password));
    }
    return selected;
}

// The calling thread's processor time: on a loaded machine, time spent waiting for a core is
// not counted against either estimator.
double threadMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

double microseconds(const std::vector<Password>& passwords, std::size_t from, std::size_t to,
                    const std::function<void(const Password&)>& run) {
    const double start = threadMicroseconds();
    for (std::size_t k = from; k < to; ++k) run(passwords[k]);
    return threadMicroseconds() - start;
}

// One iteration evaluates the whole bucket with both estimators, alternating in small chunks
// (and which one goes first) so that a change of machine load weighs on both alike.
void BM_Bucket(benchmark::State& state, const char* name) {
    const std::vector<Password> passwords = bucket(name);
    if (passwords.empty()) {
        state.SkipWithError("corpus not found");
        return;
    }
    Zxcvbn estimator;
    const auto runOurs = [&](const Password& password) {
        benchmark::DoNotOptimize(estimator.evaluate(password.text, userInputs));
    };
#ifdef KELVARO_HAVE_C_PORT
    const auto runTheirs = [](const Password& password) {
        static const char* dictionary[] = {"kelvaro", "example.com", nullptr};
        benchmark::DoNotOptimize(ZxcvbnMatch(password.utf8.c_str(), dictionary, nullptr));
    };
#endif
    constexpr std::size_t chunk = 20;
    double ours = 0, theirs = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        for (std::size_t from = 0; from < passwords.size(); from += chunk) {
            const std::size_t to = std::min(passwords.size(), from + chunk);
#ifdef KELVARO_HAVE_C_PORT
            if (!oursFirst) theirs += microseconds(passwords, from, to, runTheirs);
            ours += microseconds(passwords, from, to, runOurs);
            if (oursFirst) theirs += microseconds(passwords, from, to, runTheirs);
            oursFirst = !oursFirst;
#else
            ours += microseconds(passwords, from, to, runOurs);
#endif
        }
    }
    const double evaluations = double(state.iterations()) * double(passwords.size());
    state.counters["passwords"] = double(passwords.size());
    state.counters["kelvaro_us"] = ours / evaluations;
    if (theirs > 0) {
        state.counters["cport_us"] = theirs / evaluations;
        state.counters["ratio"] = ours / theirs;
    }
}
BENCHMARK_CAPTURE(BM_Bucket, all, "all")->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_Bucket, le12, "le12")->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_Bucket, 13to40, "13to40")->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_Bucket, gt40, "gt40")->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_Bucket, joined200, "joined200")->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_Bucket, random200, "random200")->Unit(benchmark::kMillisecond)->MinTime(2);

// One line per password: the estimate, its log10, the score and the covering, each part with
// its span and kind, and its estimate or, for a word, its list and rank (r: reversed, l: l33t),
// written to the last digit.
QByteArray estimatesOf(const std::vector<Password>& passwords) {
    using kelvaro::zxcvbn::Pattern;
    const auto number = [](double value) {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", value);
        return QByteArray(text);
    };
    Zxcvbn estimator;
    QByteArray lines;
    for (const Password& password : passwords) {
        const kelvaro::zxcvbn::Result result = estimator.evaluate(password.text, userInputs);
        lines += QByteArray::number(result.guesses) + ' ' + number(result.guesses_log10) + ' ' + number(result.score);
        for (const kelvaro::zxcvbn::PasswordMatch& match : result.sequence) {
            lines += ' ' + kelvaro::zxcvbn::toName(match.pattern).toUtf8().left(2) + QByteArray::number(match.i) + '-' +
                     QByteArray::number(match.j) + ':';
            if (match.pattern == Pattern::dictionary)
                lines += match.dictionary_name.toUtf8().left(3) + QByteArray::number(match.rank) +
                         (match.reversed ? "r" : "") + (match.l33t ? "l" : "");
            else
                lines += number(match.guesses.value_or(-1));
        }
        lines += '\n';
    }
    return lines;
}

QByteArray corpusEstimates() {
    QByteArray lines;
    for (const char* name : {"ordinary", "joined200", "random200"}) lines += estimatesOf(readCorpus(name));
    return lines;
}

const char* const estimatesPath = KELVARO_BENCH_DATA_DIR "/zxcvbn_estimates.txt";

// 0 when the corpus is estimated as recorded; the differing lines (by password number) otherwise.
int compareWithRecordedEstimates() {
    QFile file(QString::fromUtf8(estimatesPath));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "zxcvbn_bench: %s cannot be read\n", estimatesPath);
        return 1;
    }
    const QList<QByteArray> recorded = file.readAll().split('\n');
    const QList<QByteArray> now = corpusEstimates().split('\n');
    int differences = 0;
    for (qsizetype k = 0; k < std::max(recorded.size(), now.size()); ++k) {
        const QByteArray before = k < recorded.size() ? recorded[k] : QByteArray();
        const QByteArray after = k < now.size() ? now[k] : QByteArray();
        if (before == after) continue;
        if (++differences <= 20)
            std::fprintf(stderr, "password %lld:\n  recorded %s\n  now      %s\n", static_cast<long long>(k + 1),
                         before.constData(), after.constData());
    }
    if (differences > 0) {
        std::fprintf(stderr, "zxcvbn_bench: %d of the corpus's estimates differ from those recorded\n", differences);
        return 1;
    }
    std::fprintf(stderr, "zxcvbn_bench: the corpus's %lld estimates are those recorded\n",
                 static_cast<long long>(now.size() - 1));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--write-estimates") == 0) {
        QFile file(QString::fromUtf8(estimatesPath));
        return file.open(QIODevice::WriteOnly) && file.write(corpusEstimates()) >= 0 ? 0 : 1;
    }
    // After the timings: the first evaluation is timed in a process where nothing touched the estimator.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return compareWithRecordedEstimates();
}
