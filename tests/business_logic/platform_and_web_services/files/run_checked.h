#pragma once
// Runs a coroutine to completion and rethrows its failure here. The shared runTask waits
// forever when the task fails, so tests of failures go through this.

#include "support/run_task.h"

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace kelvaro::testing {

namespace detail {
template <typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr failure;
};

template <typename T>
QCoro::Task<Outcome<T>> capture(QCoro::Task<T> task) {
    Outcome<T> outcome;
    try {
        outcome.value.emplace(co_await std::move(task));
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

struct VoidOutcome {
    std::exception_ptr failure;
};

inline QCoro::Task<VoidOutcome> captureVoid(QCoro::Task<void> task) {
    VoidOutcome outcome;
    try {
        co_await std::move(task);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}
}  // namespace detail

template <typename T>
T runChecked(QCoro::Task<T>&& task) {
    auto outcome = runTask(detail::capture(std::move(task)));
    if (outcome.failure) std::rethrow_exception(outcome.failure);
    return std::move(*outcome.value);
}

inline void runChecked(QCoro::Task<void>&& task) {
    if (auto outcome = runTask(detail::captureVoid(std::move(task))); outcome.failure)
        std::rethrow_exception(outcome.failure);
}

}  // namespace kelvaro::testing
