#pragma once
// Runs a coroutine to completion from a test, spinning the event loop while it waits.
// A failure of the task is rethrown to the test.

#include <QEventLoop>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace kelvaro::testing {

namespace detail {
template <typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, std::optional<T>& out, std::exception_ptr& error, bool& done,
                        QEventLoop& loop) {
    try {
        out.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

inline QCoro::Task<void> driveVoid(QCoro::Task<void> task, std::exception_ptr& error, bool& done, QEventLoop& loop) {
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}
}  // namespace detail

template <typename T>
T runTask(QCoro::Task<T>&& task) {
    QEventLoop loop;
    std::optional<T> out;
    std::exception_ptr error;
    bool done = false;
    auto driver = detail::drive(std::move(task), out, error, done, loop);
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    return std::move(*out);
}

inline void runTask(QCoro::Task<void>&& task) {
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    auto driver = detail::driveVoid(std::move(task), error, done, loop);
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
}

// Awaits a task inside a test coroutine and gives its failure as text.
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
