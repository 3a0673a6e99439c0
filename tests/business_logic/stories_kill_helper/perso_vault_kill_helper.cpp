// Usage: perso_vault_kill_helper <files directory>
// Creates vault 1 with the password "Kill-Password-1", then forever: queues a batch of
// accounts and saves the vault, printing "persisting <n>" before and "saved <n>" after the
// save that holds n batches.

#include "business_logic/external_models/events/event_variant.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/services/cryptography/secret_bytes.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/async.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

using namespace kelvaro;

namespace {

// Also the stride between the ids of two batches, so a batch must not hold more accounts than
// this.
constexpr int kAccountsPerBatch = 200;

// Ids stay distinct across batches because number runs from 0 to 199: batch 2, number 5 gives
// "1_405", and batch 3 starts at "1_600".
KelvaroEvent account(int batch, int number) {
    InternetAccountCreationEvent event;
    event.elId = QStringLiteral("1_%1").arg(batch * kAccountsPerBatch + number);
    event.name = QStringLiteral("batch %1").arg(batch);
    event.urls = QStringList{QStringLiteral("https://example.test/%1").arg(number)};
    event.login = QStringLiteral("login");
    event.pwd = QStringLiteral("password-%1").arg(number);
    event.note = QString(200, QChar(u'n'));
    event.parentID = QStringLiteral("0_0");
    event.date = DateTime::local(2026, 1, 15, 10, 0, 0);
    return event;
}

void say(const char* what, int batch) {
    std::printf("%s %d\n", what, batch);
    // Output to a pipe is buffered, so without the flush a killed process would take its last
    // lines with it.
    std::fflush(stdout);
}

// The directory is taken by value because the coroutine is detached and outlives the caller's
// expression.
QCoro::Task<void> run(QString directory) {
    DeviceEnvironment::Options options;
    options.files = KelvaroFiles::inDirectory(directory);
    options.cryptographyParameters = CryptographyParameters{PasswordHashLimits{1, 8192}, PasswordHashLimits{1, 8192}};
    // The .invalid domain is reserved and never resolves, so no request can reach a real server.
    options.persoServerBaseUrl = QStringLiteral("https://perso.invalid/api");
    auto environment = DeviceEnvironment::create(std::move(options));
    auto vault = PersoVaultOrchestrator::virgin(environment, PersoVaultPublicDescription{1, QStringLiteral("Perso")});
    const QString backupKey = environment->cryptography->generateRandomSecretKey();
    RawPersoVaultContent content;
    // The key goes into the content as an event and also encrypts the password below; both must be
    // the same key.
    content.eventQueue.push_back(PasswordBackupKeyGenerationEvent{backupKey});
    content.metadata.currentDeviceIndex = 1;
    const QString password = QStringLiteral("Kill-Password-1");
    vault->setUnlockedContent(
        std::move(content), password,
        environment->cryptography->encryptWithSecretKey(password, SecretBytes::fromBase64(backupKey)));
    // Saves the empty vault first, so "saved 0" tells the reader that the file exists before the
    // first batch.
    co_await vault->file().persist();
    say("saved", 0);
    for (int batch = 1;; ++batch) {
        // Nothing is awaited between the pushes, so the event loop cannot run other work on a
        // half-queued batch.
        for (int i = 0; i < kAccountsPerBatch; ++i) vault->mutableRawContent().eventQueue.push_back(account(batch, i));
        say("persisting", batch);
        // Someone who read "persisting 3" but not "saved 3" can count on batch 2 and must accept
        // the file with or without batch 3.
        co_await vault->file().persist();
        say("saved", batch);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) return 2;
    const QString directory = QString::fromLocal8Bit(argv[1]);
    // The work starts from inside the event loop, which its awaits need in order to resume. The
    // loop in run has no end, so the process goes on until it is killed.
    QTimer::singleShot(0, &app, [directory] { detach(run(directory), QStringLiteral("kill helper")); });
    return app.exec();
}
