#pragma once
// Runs a coroutine to completion from a test, spinning the event loop while it waits.

#include <qcoro/qcorotask.h>

#include <utility>

namespace kelvaro::testing {

template <typename T>
T runTask(QCoro::Task<T>&& task) {
    return QCoro::waitFor(std::move(task));
}

inline void runTask(QCoro::Task<void>&& task) { QCoro::waitFor(std::move(task)); }

}  // namespace kelvaro::testing
