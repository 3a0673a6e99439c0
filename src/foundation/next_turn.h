#pragma once
// Resumes the awaiting coroutine in a later turn of the event loop, once what is queued now has
// run: a step that takes milliseconds gets a task of its own, and a frame can come in between.

#include <coroutine>

namespace kelvaro {

struct NextTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) const;
    void await_resume() const noexcept {}
};

inline NextTurn nextTurn() {
    return {};
}

}  // namespace kelvaro
