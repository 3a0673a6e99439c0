#pragma once
// Helpers for asynchronous work: fire-and-forget with reporting, a FIFO async mutex,
// and running blocking work on a worker thread.

#include <QFuture>
#include <QObject>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <deque>
#include <exception>
#include <type_traits>
#include <utility>

namespace kelvaro {

namespace detail {
void reportDetachedFailure(const QString& tag, std::exception_ptr error);
QCoro::Task<void> runDetached(QCoro::Task<void> task, QString tag);
}  // namespace detail

// Starts work nobody awaits; a failure is reported with the tag.
inline void detach(QCoro::Task<void>&& task, const QString& tag) {
    detail::runDetached(std::move(task), tag);
}

template <typename T>
void detach(QCoro::Task<T>&& task, const QString& tag) {
    detail::runDetached([](QCoro::Task<T> t) -> QCoro::Task<void> { co_await std::move(t); }(std::move(task)), tag);
}

// The end of a future's work, awaited on the awaiting thread. It goes on once, after the work has
// finished, and never into a frame that is gone: Qt tells a future's end again when the future's
// promise goes after its result was taken (QFuture::takeResult clears the finished state), and
// QCoro's await of a future goes on at every end it is told. Its watcher goes with it.
// Build it as a named local, as the lambdas below.
class FinishedFuture {
public:
    explicit FinishedFuture(QFuture<void> future) : _future(std::move(future)) {}
    // GCC 12 copies an awaiter awaited by name before it suspends: the copy of one that is not
    // awaited yet is the same wait, and only the copy is awaited.
    FinishedFuture(const FinishedFuture& other) : _future(other._future) {}
    FinishedFuture& operator=(const FinishedFuture&) = delete;
    ~FinishedFuture();

    bool await_ready() const noexcept { return _future.isFinished(); }
    void await_suspend(std::coroutine_handle<> awaiting);
    void await_resume() const noexcept {}

private:
    QFuture<void> _future;
    QObject* _watcher = nullptr;
};

// What to await for a future whose value is then moved out with takeResult(): awaiting the
// future itself copies the value, and the copy the future keeps lives as long as its shared
// state, which outlasts the await (a vault's text of megabytes would stay twice meanwhile).
// Every await of a future goes through it.
template <typename T>
FinishedFuture whenFinished(const QFuture<T>& future) {
    return FinishedFuture(QFuture<void>(future));
}

// Runs a callable on a worker thread and resumes on the caller's thread with its value.
// Pass copies in; the callable must not touch shared state.
// GCC 12 may destroy the captures of a temporary lambda written inside a co_await
// expression twice: build the lambda (and the task) as named locals first.
template <typename F>
auto onWorker(F f) -> QCoro::Task<std::invoke_result_t<F>> {
    auto future = QtConcurrent::run(std::move(f));
    auto finished = whenFinished(future);
    co_await finished;
    if constexpr (!std::is_void_v<std::invoke_result_t<F>>) co_return future.takeResult();
}

// A first-in first-out asynchronous mutex. Waiters are resumed in the order they asked.
class AsyncMutex {
public:
    class Guard {
    public:
        Guard() = default;
        explicit Guard(AsyncMutex* m) : _m(m) {}
        Guard(Guard&& o) noexcept : _m(std::exchange(o._m, nullptr)) {}
        Guard& operator=(Guard&& o) noexcept {
            if (this != &o) {
                release();
                _m = std::exchange(o._m, nullptr);
            }
            return *this;
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard() { release(); }
        void release() {
            if (_m) std::exchange(_m, nullptr)->_unlock();
        }

    private:
        AsyncMutex* _m = nullptr;
    };

    struct Awaiter {
        AsyncMutex& m;
        bool await_ready() noexcept {
            if (!m._locked) {
                m._locked = true;
                return true;
            }
            return false;
        }
        void await_suspend(std::coroutine_handle<> h) { m._waiters.push_back(h); }
        Guard await_resume() noexcept { return Guard(&m); }
    };

    AsyncMutex() = default;
    AsyncMutex(const AsyncMutex&) = delete;
    AsyncMutex& operator=(const AsyncMutex&) = delete;

    // auto guard = co_await mutex.lock();
    Awaiter lock() { return Awaiter{*this}; }
    bool isLocked() const { return _locked; }

    // Runs the body (a callable returning a Task) while holding the mutex.
    template <typename F>
    auto run(F body) -> std::invoke_result_t<F> {
        auto guard = co_await lock();
        co_return co_await body();
    }

    ~AsyncMutex() {
        if (_destroyed) *_destroyed = true;
    }

private:
    // Hands the mutex to the next waiter. A waiter that runs to its release synchronously
    // would call back in here: instead of recursing (one frame per waiter, which a long queue
    // overflows), that release only tells the loop further up the stack to go on.
    void _unlock() {
        if (_handingOver) {
            _releasedDuringHandOver = true;
            return;
        }
        bool destroyed = false;
        _destroyed = &destroyed;
        _handingOver = true;
        for (;;) {
            if (_waiters.empty()) {
                _locked = false;
                break;
            }
            auto next = _waiters.front();
            _waiters.pop_front();
            _releasedDuringHandOver = false;
            next.resume();  // ownership passes directly to the next waiter
            // A waiter may have destroyed the object that owns this mutex.
            if (destroyed) return;
            if (!_releasedDuringHandOver) break;
        }
        _handingOver = false;
        _destroyed = nullptr;
    }

    bool _locked = false;
    bool _handingOver = false;
    bool _releasedDuringHandOver = false;
    bool* _destroyed = nullptr;  // set while handing over
    std::deque<std::coroutine_handle<>> _waiters;
};

}  // namespace kelvaro
