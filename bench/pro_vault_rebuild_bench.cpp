// What a pro vault of 20,000 elements costs after one edit before it can be uploaded: the
// edit folded into the content, the state rebuilt, the content written and encrypted with
// the password format at the smallest limits (target: under 100 ms). The content is read back
// from its text first, as an unlock leaves it: the document read is the base of every write.

#include "business_logic/business_state/vault_state/pro_vault_state.h"
#include "business_logic/external_models/events/event_variant.h"
#include "business_logic/external_models/pro_vault/raw_pro_vault_content.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>
#include <sodium.h>
#include <boost/json.hpp>

namespace {

using namespace kelvaro;

constexpr int kElementCount = 20'000;
const QString kPassword = QStringLiteral("correct horse battery staple");

// Folders one in twenty, each followed by its accounts, codes, connector accounts, cards and
// IBANs in the proportions of a company vault.
RawProVaultContent buildContent() {
    const auto pair = KelvaroCryptographyV2::generateEncryptionKeyPair();
    RawProVaultContent content = RawProVaultContent::empty(QStringLiteral("device"), pair.publicKey, pair);
    const DateTime date = DateTime::local(2026, 3, 1, 8, 0, 0);
    QString folder = QStringLiteral("0_0");
    for (int i = 0; i < kElementCount; ++i) {
        const QString id = content.nextElementID();
        const QString n = QString::number(i);
        switch (i % 20) {
            case 0:
                content.applyEvent(FolderCreationEvent{id, "Folder " + n, QStringLiteral("0_0")});
                folder = id;
                break;
            case 1:
            case 2:
            case 3:
            case 4:
                content.applyEvent(SecureCodeCreationEvent{id, "Code " + n, n, folder, std::nullopt});
                break;
            case 5:
                content.applyEvent(ConnectorAccountCreationEvent{
                    id, "Partner " + n, "https://partner.test", "user" + n, "pw-" + n, std::nullopt, folder, date, {}});
                break;
            case 6:
                content.applyEvent(CreditCardCreationEvent{id, "Card " + n, "4970" + n, "Holder",
                                                           DateTime::local(2029, 1, 1, 0, 0, 0), "75001",
                                                           QStringLiteral("123")});
                break;
            case 7:
                content.applyEvent(IbanCreationEvent{id, "Iban " + n, "FR76" + n, "BICXFRPP", "Holder"});
                break;
            default:
                content.applyEvent(InternetAccountCreationEvent{id,
                                                                "Account " + n,
                                                                {"https://site" + n + ".test/login"},
                                                                "user" + n + "@corp.test",
                                                                "Pw-" + n + "-Xq9!kL2#",
                                                                QStringLiteral("a note"),
                                                                std::nullopt,
                                                                folder,
                                                                date});
        }
    }
    const QByteArray text = content.toJsonText();
    return RawProVaultContent::fromJson(
        boost::json::parse(std::string_view(text.constData(), text.size())).as_object());
}

void BM_ProVaultRebuildAndUploadTextAfterOneEdit(benchmark::State& state) {
    RawProVaultContent content = buildContent();
    const KelvaroCryptographyV2 crypto(
        {PasswordHashLimits{crypto_pwhash_opslimit_min(), crypto_pwhash_memlimit_min()},
         PasswordHashLimits{crypto_pwhash_opslimit_min(), crypto_pwhash_memlimit_min()}});
    const DateTime date = DateTime::local(2026, 3, 2, 9, 0, 0);
    int edit = 0;
    for (auto _ : state) {
        // An account (ids 9 to 20 of each score are accounts).
        const QString id = QString::number(20 * (edit % 1000) + 10);
        content.applyEvent(InternetAccountPasswordEditionEvent{id, "new-" + QString::number(edit++), date});
        const auto rebuilt = ProVaultStateUnlocked::rebuild(content, {});
        QByteArray text = content.toJsonText();
        const QString encrypted = QCoro::waitFor(crypto.encryptUtf8WithPassword(std::move(text), kPassword, true));
        benchmark::DoNotOptimize(rebuilt.get());
        benchmark::DoNotOptimize(encrypted.size());
    }
    state.SetItemsProcessed(state.iterations() * kElementCount);
}
BENCHMARK(BM_ProVaultRebuildAndUploadTextAfterOneEdit)->Unit(benchmark::kMillisecond)->UseRealTime();

// The steps alone, to tell where the time goes.
void BM_ProVaultStepFold(benchmark::State& state) {
    RawProVaultContent content = buildContent();
    int edit = 0;
    for (auto _ : state)
        content.applyEvent(InternetAccountPasswordEditionEvent{QString::number(20 * (edit % 1000) + 10),
                                                               "new-" + QString::number(edit++),
                                                               DateTime::local(2026, 3, 2, 9, 0, 0)});
}
BENCHMARK(BM_ProVaultStepFold)->Unit(benchmark::kMillisecond);

void BM_ProVaultStepRebuild(benchmark::State& state) {
    const RawProVaultContent content = buildContent();
    for (auto _ : state) benchmark::DoNotOptimize(ProVaultStateUnlocked::rebuild(content, {}).get());
}
BENCHMARK(BM_ProVaultStepRebuild)->Unit(benchmark::kMillisecond);

void BM_ProVaultStepEncrypt(benchmark::State& state) {
    const RawProVaultContent content = buildContent();
    const QByteArray text = content.toJsonText();
    const KelvaroCryptographyV2 crypto(
        {PasswordHashLimits{crypto_pwhash_opslimit_min(), crypto_pwhash_memlimit_min()},
         PasswordHashLimits{crypto_pwhash_opslimit_min(), crypto_pwhash_memlimit_min()}});
    for (auto _ : state) {
        // The job wipes the text it was given: a copy of its own each time.
        state.PauseTiming();
        QByteArray copy(text.constData(), text.size());
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            QCoro::waitFor(crypto.encryptUtf8WithPassword(std::move(copy), kPassword, true)).size());
    }
}
BENCHMARK(BM_ProVaultStepEncrypt)->Unit(benchmark::kMillisecond)->UseRealTime();

// The fixed cost of an encryption: the derivation at the smallest limits and the round trip to
// the password-hashing thread and back through the event loop.
void BM_ProVaultStepEncryptNothing(benchmark::State& state) {
    const KelvaroCryptographyV2 crypto(
        {PasswordHashLimits{crypto_pwhash_opslimit_min(), crypto_pwhash_memlimit_min()},
         PasswordHashLimits{crypto_pwhash_opslimit_min(), crypto_pwhash_memlimit_min()}});
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(crypto.encryptUtf8WithPassword(QByteArray(), kPassword, true)).size());
}
BENCHMARK(BM_ProVaultStepEncryptNothing)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ProVaultStepWrite(benchmark::State& state) {
    const RawProVaultContent content = buildContent();
    for (auto _ : state) benchmark::DoNotOptimize(content.toJsonText().size());
}
BENCHMARK(BM_ProVaultStepWrite)->Unit(benchmark::kMillisecond);

// The earlier path, for comparison: the whole tree built, then serialised and widened.
void BM_ProVaultStepWriteAndEncryptThroughTree(benchmark::State& state) {
    const RawProVaultContent content = buildContent();
    const KelvaroCryptographyV2 crypto(
        {PasswordHashLimits{crypto_pwhash_opslimit_min(), crypto_pwhash_memlimit_min()},
         PasswordHashLimits{crypto_pwhash_opslimit_min(), crypto_pwhash_memlimit_min()}});
    for (auto _ : state) {
        const QString text = QString::fromStdString(boost::json::serialize(content.toJson()));
        benchmark::DoNotOptimize(QCoro::waitFor(crypto.encryptWithPassword(text, kPassword, true)).size());
    }
}
BENCHMARK(BM_ProVaultStepWriteAndEncryptThroughTree)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
