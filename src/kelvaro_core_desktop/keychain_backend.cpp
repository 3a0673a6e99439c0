/*
 * Reads and writes keyring entries by running one QtKeychain job per call and suspending the
 * coroutine until it finishes. Job errors come back as text in the result, not as exceptions.
 */
#include "kelvaro_core_desktop/keychain_backend.h"

#include <qt6keychain/keychain.h>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace kelvaro {

namespace {

// The coroutine resumes from the job's own finished signal, so deleting the job directly could
// destroy it while it is still emitting.
struct LaterDeleter {
    void operator()(QObject* o) const { o->deleteLater(); }
};

}  // namespace

QCoro::Task<KeychainBackend::ReadResult> QtKeychainBackend::read(QString key) {
    std::unique_ptr<QKeychain::ReadPasswordJob, LaterDeleter> job(new QKeychain::ReadPasswordJob(_service));
    // The unique_ptr owns the job; with auto-delete left on, the job would also delete itself.
    job->setAutoDelete(false);
    job->setKey(key);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() == QKeychain::EntryNotFound) co_return ReadResult{true, std::nullopt, {}};
    if (job->error() != QKeychain::NoError) co_return ReadResult{false, std::nullopt, job->errorString()};
    co_return ReadResult{true, job->textData(), {}};
}

QCoro::Task<std::optional<QString>> QtKeychainBackend::write(QString key, QString value) {
    std::unique_ptr<QKeychain::WritePasswordJob, LaterDeleter> job(new QKeychain::WritePasswordJob(_service));
    job->setAutoDelete(false);
    job->setKey(key);
    job->setTextData(value);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError) co_return job->errorString();
    co_return std::nullopt;
}

}  // namespace kelvaro
