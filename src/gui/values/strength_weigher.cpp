#include "gui/values/strength_weigher.h"

#include "foundation/background_threads.h"
#include "foundation/error_reporting.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace kelvaro {

namespace {

// One thread, at the UI thread's priority: the user waits for what it weighs. Kept once
// started, so that the estimator's per-thread tables (a page's known words) are built once.
QThreadPool& weighingPool() {
    static QThreadPool* const pool = [] {
        QThreadPool* made = newBackgroundPool();
        made->setMaxThreadCount(1);
        return made;
    }();
    return *pool;
}

}  // namespace

// The UI thread's side: which weighing is awaited and what to do with it.
struct StrengthWeigher::Receiver {
    std::uint64_t awaited = 0;  // 0: none
    std::uint64_t lastTicket = 0;
    Done done;
};

// The worker's side: the one text waiting to be weighed, replaced by a newer one.
struct StrengthWeigher::Queue {
    struct Job {
        std::shared_ptr<const KelvaroZxcvbn> estimator;
        QString text;
        std::uint64_t ticket = 0;
        std::weak_ptr<Receiver> receiver;
    };
    std::mutex mutex;
    std::optional<Job> next;
    bool draining = false;

    // On the worker: weighs the newest text until none waits.
    static void drain(const std::shared_ptr<Queue>& queue) {
        for (;;) {
            Job job;
            {
                const std::lock_guard lock(queue->mutex);
                if (!queue->next) {
                    queue->draining = false;
                    return;
                }
                job = std::move(*queue->next);
                queue->next.reset();
            }
            std::optional<zxcvbn::Result> result;
            std::exception_ptr failure;
            try {
                result = job.estimator->estimate(job.text);
            } catch (...) {
                failure = std::current_exception();
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [receiver = std::move(job.receiver), ticket = job.ticket, result = std::move(result), failure] {
                    const auto awaiting = receiver.lock();
                    if (!awaiting || awaiting->awaited != ticket) return;
                    awaiting->awaited = 0;
                    if (failure) {
                        reportException(QStringLiteral("StrengthWeigher"), failure);
                        return;
                    }
                    // A copy: the callback may weigh again, which replaces the one held.
                    const Done done = awaiting->done;
                    if (done) done(*result);
                },
                Qt::QueuedConnection);
        }
    }
};

StrengthWeigher::StrengthWeigher() : _receiver(std::make_shared<Receiver>()), _queue(std::make_shared<Queue>()) {}

StrengthWeigher::~StrengthWeigher() {
    drop();
}

void StrengthWeigher::weigh(std::shared_ptr<const KelvaroZxcvbn> estimator, const QString& text, Done done) {
    const std::uint64_t ticket = ++_receiver->lastTicket;
    _receiver->awaited = ticket;
    _receiver->done = std::move(done);
    bool start = false;
    {
        const std::lock_guard lock(_queue->mutex);
        _queue->next = Queue::Job{std::move(estimator), text, ticket, _receiver};
        start = !std::exchange(_queue->draining, true);
    }
    if (start) weighingPool().start([queue = _queue] { Queue::drain(queue); });
}

void StrengthWeigher::drop() {
    _receiver->awaited = 0;
    _receiver->done = nullptr;
    const std::lock_guard lock(_queue->mutex);
    _queue->next.reset();
}

bool StrengthWeigher::isWeighing() const {
    return _receiver->awaited != 0;
}

void StrengthWeigher::waitForTheWorker() {
    weighingPool().waitForDone();
}

}  // namespace kelvaro
