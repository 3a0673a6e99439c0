#pragma once
// Blocking file work on a short-lived worker thread, its failure rethrown on the caller's
// thread with its own type (the concurrent framework would wrap it otherwise).
//
// The lambdas are named before being awaited: g++ 12 destroys a capturing lambda temporary
// twice when it appears inside a co_await expression.

#include "foundation/async.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace kelvaro {

template <typename F>
auto fileWorkOnWorker(F work) -> QCoro::Task<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    if constexpr (std::is_void_v<R>) {
        auto guarded = [work = std::move(work)]() -> std::exception_ptr {
            try {
                work();
                return nullptr;
            } catch (...) {
                return std::current_exception();
            }
        };
        auto future = QtConcurrent::run(std::move(guarded));
        auto finished = whenFinished(future);
        co_await finished;
        std::exception_ptr failure = future.takeResult();
        if (failure) std::rethrow_exception(failure);
    } else {
        struct Outcome {
            std::optional<R> value;
            std::exception_ptr failure;
        };
        auto guarded = [work = std::move(work)]() -> Outcome {
            try {
                return Outcome{work(), nullptr};
            } catch (...) {
                return Outcome{std::nullopt, std::current_exception()};
            }
        };
        auto future = QtConcurrent::run(std::move(guarded));
        auto finished = whenFinished(future);
        co_await finished;
        Outcome outcome = future.takeResult();
        if (outcome.failure) std::rethrow_exception(outcome.failure);
        co_return std::move(*outcome.value);
    }
}

}  // namespace kelvaro
