#include "foundation/async.h"

#include "foundation/error_reporting.h"

#include <QFutureWatcher>

namespace kelvaro {

FinishedFuture::~FinishedFuture() {
    if (!_watcher) return;
    // Whatever it is told later reaches no one; deleted later, as this may run within its signal.
    _watcher->disconnect();
    _watcher->deleteLater();
}

void FinishedFuture::await_suspend(std::coroutine_handle<> awaiting) {
    auto* watcher = new QFutureWatcher<void>();
    _watcher = watcher;
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, awaiting] {
        // Told once: a second end must not resume the coroutine at a later await, or once gone.
        const std::coroutine_handle<> resumed = awaiting;
        watcher->disconnect();
        resumed.resume();
    });
    watcher->setFuture(_future);
}

}  // namespace kelvaro

namespace kelvaro::detail {

void reportDetachedFailure(const QString& tag, std::exception_ptr error) {
    reportException(tag, std::move(error));
}

QCoro::Task<void> runDetached(QCoro::Task<void> task, QString tag) {
    std::exception_ptr failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) reportDetachedFailure(tag, failure);
}

}  // namespace kelvaro::detail
