// Strength estimator timings: the first evaluation (which builds the word tables), then
// evaluations of 12- and 40-character passwords with the tables in place.
// Targets: first evaluation < 150 ms; 12 characters < 50 µs median; 40 characters < 500 µs.

#include "zxcvbn/zxcvbn.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

namespace {

using kelvaro::zxcvbn::Zxcvbn;

// Must run first: nothing before it may touch the estimator.
void BM_FirstEvaluation(benchmark::State& state) {
    for (auto _ : state) {
        Zxcvbn estimator;
        benchmark::DoNotOptimize(estimator.evaluate(QStringLiteral("Soleil2024!x")));
    }
}
BENCHMARK(BM_FirstEvaluation)->Iterations(1)->Unit(benchmark::kMillisecond);

void evaluateEach(benchmark::State& state, const QStringList& passwords) {
    Zxcvbn estimator;
    const QStringList userInputs{QStringLiteral("kelvaro"), QStringLiteral("example.com")};
    qsizetype next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(estimator.evaluate(passwords[next], userInputs));
        next = (next + 1) % passwords.size();
    }
}

void BM_Evaluate12Characters(benchmark::State& state) {
    evaluateEach(state,
                 {QStringLiteral("Tr0ub4dor&3x"), QStringLiteral("soleil2024!!"), QStringLiteral("qwerty123456"),
                  QStringLiteral("Mxb7#kLp2Qz9"), QStringLiteral("P@ssw0rd1234"), QStringLiteral("jean.dupont1")});
}
BENCHMARK(BM_Evaluate12Characters)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_Evaluate40Characters(benchmark::State& state) {
    evaluateEach(state, {QStringLiteral("correct-horse-battery-staple-2024-Soleil"),
                         QStringLiteral("Mxb7#kLp2Qz9vN4$tR8wYe1@uI6oP3!aS5dF0gH"),
                         QStringLiteral("j'aime les p4$$w0rds et le ch0c0lat 1991"),
                         QStringLiteral("azertyuiopqsdfghjklmwxcvbn1234567890AZER")});
}
BENCHMARK(BM_Evaluate40Characters)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
