/*
 * Reads and writes text entries of the desktop keyring through QtKeychain jobs. Each call runs one
 * job to its end and turns its error code into a plain result, so a keyring failure is reported by
 * value, not by an exception.
 */
#include "business_logic/platform_and_web_services/persistors/secret_keyring.h"

#include <qt6keychain/keychain.h>

#include <qcoro/qcorosignal.h>

namespace kelvaro {

namespace {

struct JobDeleter {
    // Deletion is left to the event loop, since the coroutine may be resumed from inside the job's
    // own finished signal.
    void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};

// Starts the job and waits for its end, also when it ends at once.
QCoro::Task<void> runJob(QKeychain::Job* job) {
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, job, [&finished] { finished = true; });
    job->start();
    if (!finished) co_await qCoro(job, &QKeychain::Job::finished);
}

}  // namespace

QCoro::Task<SecretKeyring::ReadResult> QtKeychainKeyring::read(QString key) {
    std::unique_ptr<QKeychain::ReadPasswordJob, JobDeleter> job(new QKeychain::ReadPasswordJob(_service));
    // The job would otherwise schedule its own deletion, although the pointer above owns it.
    job->setAutoDelete(false);
    job->setKey(key);
    co_await runJob(job.get());
    switch (job->error()) {
        case QKeychain::NoError:
            co_return ReadResult{Status::found, job->textData()};
        case QKeychain::EntryNotFound:
            co_return ReadResult{Status::notFound, {}};
        default:
            // Kept apart from notFound, which a caller may answer by creating a new entry.
            co_return ReadResult{Status::unavailable, {}};
    }
}

QCoro::Task<bool> QtKeychainKeyring::write(QString key, QString value) {
    std::unique_ptr<QKeychain::WritePasswordJob, JobDeleter> job(new QKeychain::WritePasswordJob(_service));
    job->setAutoDelete(false);
    job->setKey(key);
    job->setTextData(value);
    co_await runJob(job.get());
    co_return job->error() == QKeychain::NoError;
}

}  // namespace kelvaro
