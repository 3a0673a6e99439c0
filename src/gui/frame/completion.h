#pragma once
// A one-shot answer that one coroutine awaits: a page's result, a dialog's choice. The waiter
// is resumed on a later turn of the event loop, never from inside the click handler that
// answered, so the widget that answered can still be unwinding its own call; the cleanup runs
// only after the waiter has resumed.

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kelvaro {

template <typename T>
class Completion {
    struct State {
        bool done = false;
        bool delivered = false;
        std::optional<T> value;
        std::coroutine_handle<> waiter;
    };

public:
    Completion() : _state(std::make_shared<State>()) {}

    bool isDone() const { return _state->done; }

    // The first answer wins; later ones are ignored. `afterResume` runs once the waiter (if any)
    // has resumed, or at once on the next turn when nobody waits.
    void complete(std::optional<T> value, std::function<void()> afterResume = {}) {
        if (_state->done) return;
        _state->done = true;
        _state->value = std::move(value);
        _post(_state, std::move(afterResume));
    }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) {
            state->waiter = h;
            // Answered and delivered before anyone waited: deliver again on a later turn.
            if (state->delivered) _post(state, {});
        }
        std::optional<T> await_resume() { return state->value; }
    };
    Awaiter operator co_await() const { return Awaiter{_state}; }

private:

    static void _post(std::shared_ptr<State> state, std::function<void()> after) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [state = std::move(state), after = std::move(after)] {
                state->delivered = true;
                if (auto waiter = std::exchange(state->waiter, nullptr)) waiter.resume();
                if (after) after();
            },
            Qt::QueuedConnection);
    }

    std::shared_ptr<State> _state;
};

}  // namespace kelvaro
