#pragma once
// Work the screens show once it is done but never wait for (weighing a vault's passwords,
// making its login suggestions, preparing its search texts) runs on threads that give way to
// the UI thread: a large vault opening keeps every core busy for a while, and the frame being
// built must not queue behind it.

#include "foundation/thread_heap.h"

#include <QFuture>
#include <QFutureInterface>
#include <QThreadPool>

#include <cstddef>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace kelvaro {

// Lowers the calling thread's scheduling priority, once per thread, unless it is the main
// thread. Only threads of a pool that runs such work alone are lowered: the thread stays
// lowered for its next tasks.
void giveWayToTheUiThread();

// A pool for such work, with a thread per core and threads kept once started.
QThreadPool& backgroundPool();
// Starts every thread of the shared pool, once per run, from the calling thread: called on a
// worker while a large vault opens, so that the UI thread does not start them (milliseconds for
// a thread per core) when it first hands them the vault's work. Each holds its thread until
// all have one, never more than a few milliseconds.
void startBackgroundThreads();
// Readies the calling thread, the UI thread, to show what a worker is making meanwhile (a large
// vault it opens): showing it allocates about `heapBytes` on this thread, and hands the shared
// pool its first work. A thread of that pool backs the room this thread's heap grows by now and
// starts the pool's other threads, so that the task that first shows the result does neither.
// The room is held until the result is shown.
[[nodiscard]] HeapRoom prepareToShowLargeWork(std::size_t heapBytes);
// Makes room in the calling worker's heap for the work it is about to do (opening a large vault
// allocates some `heapBytes`), backed by another thread of Qt's shared pool meanwhile rather than
// by the worker before it starts: the work begins at once, and faults in only the pages the
// backing has not reached yet. The room is held until the work is done.
[[nodiscard]] HeapRoom growThisWorkersHeap(std::size_t heapBytes);
// Another such pool, for work that must not queue behind the shared one's (never deleted, as
// the shared one).
QThreadPool* newBackgroundPool();

namespace detail {
// The worker's side of a future of work given way. Not Qt's promise: one that goes while its
// future is unfinished cancels and finishes it, and taking the result (QFuture::takeResult) clears
// the finished state, so a promise the worker let go of after the result was taken told the end a
// second time, and resumed whoever had awaited it once more. Whether the work ran is this job's
// own to know.
template <class Result, class Work>
class GivenWayWork {
public:
    explicit GivenWayWork(Work work) : _work(std::move(work)) { _future.reportStarted(); }
    GivenWayWork(const GivenWayWork&) = delete;
    GivenWayWork& operator=(const GivenWayWork&) = delete;
    // Let go without running (its pool dropped it): whoever awaits it goes on.
    ~GivenWayWork() {
        if (_ran) return;
        _future.reportCanceled();
        _future.reportFinished();
    }

    QFuture<Result> future() { return _future.future(); }

    void run() {
        _ran = true;
        giveWayToTheUiThread();
        try {
            if constexpr (std::is_void_v<Result>)
                _work();
            else
                _future.reportAndMoveResult(_work());
        } catch (...) {
            _future.reportException(std::current_exception());
        }
        _future.reportFinished();
    }

private:
    QFutureInterface<Result> _future;
    Work _work;
    bool _ran = false;
};
}  // namespace detail

// Runs the work on a thread of the pool, lowered first; the pool must run such work only. No
// one waiting for the future runs the work in its own thread (as a future of QtConcurrent::run
// may), which would lower that thread for good. The work and what it holds go on the worker.
template <class Work>
auto runGivingWay(QThreadPool& pool, Work work) {
    using Result = std::invoke_result_t<Work&>;
    auto job = std::make_shared<detail::GivenWayWork<Result, Work>>(std::move(work));
    QFuture<Result> future = job->future();
    // Held through a shared pointer, as the pool copies its callable; this one lets go at once.
    pool.start([job = std::move(job)] { job->run(); });
    return future;
}

// Lets the value go on a lowered thread of the shared pool: freeing what a large vault built
// (tens of thousands of small objects) takes the UI thread milliseconds. Only for values nothing
// on the UI thread still reaches except through references of its own, and safe to destroy on
// another thread (no QObject).
template <class T>
void releaseOnWorker(T value) {
    // Held through a shared pointer, as the pool copies its callable.
    backgroundPool().start([held = std::make_shared<T>(std::move(value))]() mutable {
        giveWayToTheUiThread();
        held.reset();
    });
}

}  // namespace kelvaro
