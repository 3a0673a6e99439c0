// What the password format costs beyond the Argon2 derivation it is built on, at production
// limits (64 MiB, two passes): each iteration runs one decryption of a "formatP003" text and
// one bare derivation with the same password, salt, limits and output length, alternating
// which goes first, in one process. The median of the per-pair ratios is the figure to watch
// (target: at most 1.05); pairing cancels the drift of a shared, busy machine.

#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "foundation/base64.h"
#include "foundation/error_reporting.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using kelvaro::KelvaroCryptographyV2;
using Clock = std::chrono::steady_clock;

constexpr int kPairs = 41;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_P003DecryptOverBareArgon2(benchmark::State& state) {
    const auto limits = kelvaro::CryptographyParameters::production().normal;
    const KelvaroCryptographyV2 crypto({limits, limits});
    const QString password = QStringLiteral("correct horse battery staple");
    const QString text = QCoro::waitFor(crypto.encryptWithPassword(QString(1 << 10, QLatin1Char('x')), password, true));
    const QByteArray passwordBytes = password.toUtf8();
    const QByteArray salt = kelvaro::base64Decode(text.split(u'-')[4]).value();
    unsigned char out[64];
    const auto reporter = kelvaro::currentErrorReporter();

    const auto decrypt = [&] {
        const auto start = Clock::now();
        const auto result = QCoro::waitFor(KelvaroCryptographyV2::decryptWithPassword(text, password, reporter));
        if (!result.authenticationSuccess) state.SkipWithError("decryption failed");
        return secondsSince(start);
    };
    const auto derive = [&] {
        const auto start = Clock::now();
        if (crypto_pwhash(out, sizeof out, passwordBytes.constData(), std::size_t(passwordBytes.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), limits.opsLimit, limits.memLimit,
                          crypto_pwhash_ALG_ARGON2ID13) != 0)
            state.SkipWithError("crypto_pwhash failed");
        benchmark::DoNotOptimize(out);
        return secondsSince(start);
    };

    std::vector<double> ratios;
    double decryptSeconds = 0;
    double deriveSeconds = 0;
    bool decryptFirst = true;
    for (auto _ : state) {
        double d = 0;
        double b = 0;
        if (decryptFirst) {
            d = decrypt();
            b = derive();
        } else {
            b = derive();
            d = decrypt();
        }
        decryptFirst = !decryptFirst;
        ratios.push_back(d / b);
        decryptSeconds += d;
        deriveSeconds += b;
        state.SetIterationTime(d);
    }
    std::sort(ratios.begin(), ratios.end());
    const std::size_t n = ratios.size();
    state.counters["median_ratio"] = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    state.counters["decrypt_ms"] = 1000 * decryptSeconds / double(n);
    state.counters["argon2_ms"] = 1000 * deriveSeconds / double(n);
}
BENCHMARK(BM_P003DecryptOverBareArgon2)->Iterations(kPairs)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The password format awaits its worker thread, which needs an event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
