// Cost of the ciphertext texts: the secret-key format on small and large messages, and
// the password format's decryption next to the bare Argon2 derivation it is built on (the
// format's own work — parsing, the worker thread, the secret box — should stay small).

#include "business_logic/services/cryptography/crypto_internal.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "foundation/error_reporting.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>
#include <sodium.h>

namespace {

using kelvaro::KelvaroCryptographyV2;

QString messageOf(std::int64_t bytes) {
    return QString(qsizetype(bytes), QLatin1Char('x'));
}

void BM_K002Encrypt(benchmark::State& state) {
    const KelvaroCryptographyV2 crypto;
    const kelvaro::SecretBytes key = crypto.generateSecretKeyForEncryption();
    const QString message = messageOf(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(crypto.encryptWithSecretKey(message, key));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_K002Encrypt)->Arg(1 << 10)->Arg(1 << 20);

// The former way, kept here only to compare with: the box sealed into a buffer of its own,
// then the ASCII head and its base64 copied into the final text.
QByteArray secretboxSeal(const QByteArray& message, const QByteArray& nonce, const kelvaro::SecretBytes& key) {
    QByteArray out(message.size() + qsizetype(crypto_secretbox_macbytes()), Qt::Uninitialized);
    if (crypto_secretbox_easy(reinterpret_cast<unsigned char*>(out.data()),
                              reinterpret_cast<const unsigned char*>(message.constData()),
                              static_cast<unsigned long long>(message.size()),
                              reinterpret_cast<const unsigned char*>(nonce.constData()),
                              reinterpret_cast<const unsigned char*>(key.data())) != 0)
        std::abort();
    return out;
}

QString textWithBase64Tail(const QByteArray& head, const QByteArray& bytes) {
    return QString::fromLatin1(head) + QString::fromLatin1(bytes.toBase64());
}

// The same text made as before, for comparison: a UTF-8 copy of the message, the box in a
// buffer of its own, then the final text.
void BM_K002EncryptAsBefore(benchmark::State& state) {
    using namespace kelvaro::crypto_detail;
    const KelvaroCryptographyV2 crypto;
    const kelvaro::SecretBytes key = crypto.generateSecretKeyForEncryption();
    const QString message = messageOf(state.range(0));
    for (auto _ : state) {
        const QByteArray nonce = crypto.generateSecureRandomBytes(crypto_secretbox_noncebytes());
        QByteArray utf8 = encodeUtf8(message, "text");
        const QByteArray box = secretboxSeal(utf8, nonce, key);
        kelvaro::wipe(utf8);
        benchmark::DoNotOptimize(textWithBase64Tail("formatK002-" + nonce.toBase64() + '-', box));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_K002EncryptAsBefore)->Arg(1 << 10)->Arg(1 << 20);

void BM_K002Decrypt(benchmark::State& state) {
    const KelvaroCryptographyV2 crypto;
    const kelvaro::SecretBytes key = crypto.generateSecretKeyForEncryption();
    const QString text = crypto.encryptWithSecretKey(messageOf(state.range(0)), key);
    for (auto _ : state) {
        auto result = KelvaroCryptographyV2::decryptWithSecretKey(text, key);
        if (!result.authenticationSuccess) state.SkipWithError("decryption failed");
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_K002Decrypt)->Arg(1 << 10)->Arg(1 << 20);

const QString kPassword = QStringLiteral("correct horse battery staple");

kelvaro::PasswordHashLimits limitsFor(bool production) {
    // The smallest limits libsodium takes leave the format's fixed cost (parsing, the
    // worker thread, the secret box) alone next to an almost free derivation.
    return production ? kelvaro::CryptographyParameters::production().normal
                      : kelvaro::PasswordHashLimits{crypto_pwhash_opslimit_min(), crypto_pwhash_memlimit_min()};
}

void BM_P003Decrypt(benchmark::State& state) {
    const auto limits = limitsFor(state.range(0) != 0);
    const KelvaroCryptographyV2 crypto({limits, limits});
    const QString text = QCoro::waitFor(crypto.encryptWithPassword(messageOf(1 << 10), kPassword, true));
    const auto reporter = kelvaro::currentErrorReporter();
    for (auto _ : state) {
        auto result = QCoro::waitFor(KelvaroCryptographyV2::decryptWithPassword(text, kPassword, reporter));
        if (!result.authenticationSuccess) state.SkipWithError("decryption failed");
        benchmark::DoNotOptimize(result);
    }
}

void BM_BareArgon2(benchmark::State& state) {
    const auto limits = limitsFor(state.range(0) != 0);
    const QByteArray password = kPassword.toUtf8();
    unsigned char salt[crypto_pwhash_SALTBYTES] = {};
    randombytes_buf(salt, sizeof salt);
    unsigned char out[64];
    for (auto _ : state) {
        if (crypto_pwhash(out, sizeof out, password.constData(), std::size_t(password.size()), salt, limits.opsLimit,
                          limits.memLimit, crypto_pwhash_ALG_ARGON2ID13) != 0)
            state.SkipWithError("crypto_pwhash failed");
        benchmark::DoNotOptimize(out);
    }
}

// Argument 1: production limits (64 MiB, two passes); 0: libsodium's minimum.
BENCHMARK(BM_P003Decrypt)->ArgName("production")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BareArgon2)->ArgName("production")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The password format awaits a worker thread, which needs an event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
