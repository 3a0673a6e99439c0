/*
 * Lets a test decide when an asynchronous call finishes. Coroutines from wait() park their handles
 * in a shared state, which resolve or fail completes before resuming them. The free functions
 * cover answers known beforehand.
 */
#pragma once
// An answer that a test gives later: fakes return wait(), the test calls resolve or fail, and
// the waiting coroutines resume at once.

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kelvaro::testing {

template <typename T>
class PendingAnswer {
public:
    QCoro::Task<T> wait() const { return _wait(_state); }

    void resolve(T value) {
        _state->value = std::move(value);
        _finish();
    }
    void fail(std::exception_ptr error) {
        _state->error = std::move(error);
        _finish();
    }
    bool isWaited() const { return !_state->waiters.empty(); }

private:
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        std::vector<std::coroutine_handle<>> waiters;
    };
    struct Awaiter {
        State* state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
        void await_resume() const noexcept {}
    };

    // The shared pointer is a parameter, so the coroutine keeps the state alive even if the
    // PendingAnswer is gone.
    static QCoro::Task<T> _wait(std::shared_ptr<State> state) {
        co_await Awaiter{state.get()};
        if (state->error) std::rethrow_exception(state->error);
        // Copies the value, so several waiters can each receive it.
        co_return *state->value;
    }
    void _finish() {
        _state->done = true;
        // The list is detached first, since resumed code may call back into this object.
        for (auto h : std::exchange(_state->waiters, {})) h.resume();
    }

    std::shared_ptr<State> _state = std::make_shared<State>();
};

// A task that is already done.
template <typename T>
QCoro::Task<T> readyAnswer(T value) {
    co_return value;
}

template <typename T>
QCoro::Task<T> failingAnswer(std::exception_ptr error) {
    std::rethrow_exception(error);
    // Never reached, but co_return makes this a coroutine, so the exception is stored in the task
    // instead of leaving the call.
    co_return T{};
}

inline QCoro::Task<void> readyVoid() {
    co_return;
}

}  // namespace kelvaro::testing
