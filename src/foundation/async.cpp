#include "foundation/async.h"

#include "foundation/error_reporting.h"

namespace kelvaro::detail {

void reportDetachedFailure(const QString& tag, std::exception_ptr error) { reportException(tag, std::move(error)); }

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
