#pragma once
// runTask never returns for a task that throws: tests of failures await through this instead.

#include <qcoro/qcorotask.h>

#include <exception>
#include <string>
#include <utility>

namespace kelvaro::testing {

// The failure's text, or "" when the task succeeded.
template <typename T>
QCoro::Task<std::string> failureOf(QCoro::Task<T> task) {
    std::string failure;
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    co_return failure;
}

}  // namespace kelvaro::testing
