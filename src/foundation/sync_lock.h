#pragma once
// The synchronisation lock: a re-entrant, first-in first-out asynchronous lock.
//
// Coroutines carry no implicit context, so re-entrance is explicit. A body runs with a SyncScope;
// an operation called from inside it passes that scope as its parent:
//
//     co_await lock.synchronized(parentScope, [](SyncScope& scope, Args... args) -> QCoro::Task<T> {...},
//                                      args...);
//
// A call without a parent queues at the top level. A call with a parent queues among that parent's
// children and never waits for the parent itself (it must be awaited inside the parent's body).
// When its queue is free the body starts synchronously. A failing body releases the lock and its
// failure reaches the caller.

#include "foundation/async.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <type_traits>
#include <utility>

namespace kelvaro {

class SyncLock;

// What a body holding the lock receives; pass its address to inner calls.
class SyncScope {
public:
    SyncScope(const SyncScope&) = delete;
    SyncScope& operator=(const SyncScope&) = delete;

    // 1 for a top-level holder, 2 for its children, and so on.
    int depth() const { return _depth; }

private:
    friend class SyncLock;
    explicit SyncScope(int depth) : _depth(depth) {}

    // Shared with the children, so a child started by mistake outside its parent's body cannot
    // outlive the queue it waits in.
    std::shared_ptr<AsyncMutex> _children = std::make_shared<AsyncMutex>();
    int _depth;
};

class SyncLock {
public:
    SyncLock() = default;
    SyncLock(const SyncLock&) = delete;
    SyncLock& operator=(const SyncLock&) = delete;

    // Runs body(scope, args...) under the lock; completes with its result or failure.
    // The arguments are copied into the coroutine, so a capture-less body can use them safely.
    template <typename F, typename... Args>
    auto synchronized(SyncScope* parent, F body, Args... args) -> std::invoke_result_t<F&, SyncScope&, Args&...> {
        std::shared_ptr<AsyncMutex> queue = parent ? parent->_children : _topLevel;
        const int depth = parent ? parent->_depth + 1 : 1;
        auto guard = co_await queue->lock();
        SyncScope scope(depth);
        co_return co_await body(scope, args...);
    }

    // True while some top-level body holds the lock.
    bool isHeld() const { return _topLevel->isLocked(); }

private:
    std::shared_ptr<AsyncMutex> _topLevel = std::make_shared<AsyncMutex>();
};

}  // namespace kelvaro
