#pragma once
// Work the screens show once it is done but never wait for (weighing a vault's passwords,
// making its login suggestions, preparing its search texts) runs on threads that give way to
// the UI thread: a large vault opening keeps every core busy for a while, and the frame being
// built must not queue behind it.

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace kelvaro {

// Lowers the calling thread's scheduling priority, once per thread. Only threads of a pool
// that runs such work alone are lowered: the thread stays lowered for its next tasks.
void giveWayToTheUiThread();

// A pool for such work, with a thread per core.
QThreadPool& backgroundPool();

// Runs the work on a thread of the pool, lowered first; the pool must run such work only.
template <class Work>
auto runGivingWay(QThreadPool& pool, Work work) {
    return QtConcurrent::run(&pool, [work = std::move(work)]() mutable {
        giveWayToTheUiThread();
        return work();
    });
}

}  // namespace kelvaro
