#include "foundation/background_threads.h"

#include "foundation/thread_heap.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace kelvaro {

namespace {

// On Linux the nice value is a thread's own. Ten steps below the main thread, which runs the
// UI, weigh about a tenth of it, so the work still proceeds at full speed on idle cores.
constexpr int kStepsBelow = 10;
constexpr int kLowestNiceness = 19;

}  // namespace

void giveWayToTheUiThread() {
    thread_local bool lowered = false;
    if (lowered) return;
    lowered = true;
#ifdef Q_OS_LINUX
    // Never the main thread, which runs the UI (its id is the process id). Best effort: a thread
    // that cannot be lowered still does its work.
    if (gettid() == getpid()) return;
    errno = 0;
    const int uiNiceness = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    if (errno == 0)
        (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()),
                          std::min(kLowestNiceness, uiNiceness + kStepsBelow));
#else
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) return;
    QThread::currentThread()->setPriority(QThread::LowPriority);
#endif
}

namespace {

// Every pool made, never freed (nor this list): their threads outlive static destruction.
std::mutex& poolsMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::vector<QThreadPool*>& pools() {
    static auto* made = new std::vector<QThreadPool*>;
    return *made;
}

// Run as the application object goes, as it waits for Qt's shared pool: no work is left running
// while the program's static objects (the estimator's dictionaries among them) are destroyed.
void waitForBackgroundWork() {
    std::vector<QThreadPool*> made;
    {
        const std::lock_guard lock(poolsMutex());
        made = pools();
    }
    for (QThreadPool* pool : made) pool->waitForDone();
}

}  // namespace

QThreadPool* newBackgroundPool() {
    auto* pool = new QThreadPool;
    pool->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    // Kept once started: a vault unlocked again later does not start them on the UI thread.
    pool->setExpiryTimeout(-1);
    const std::lock_guard lock(poolsMutex());
    if (pools().empty()) qAddPostRoutine(waitForBackgroundWork);
    pools().push_back(pool);
    return pool;
}

QThreadPool& backgroundPool() {
    static QThreadPool* const pool = newBackgroundPool();
    return *pool;
}

void startBackgroundThreads() {
    static std::atomic<bool> started{false};
    if (started.exchange(true)) return;
    struct Gate {
        std::mutex mutex;
        std::condition_variable arrived;
        int count = 0;
    };
    QThreadPool& pool = backgroundPool();
    const int threads = pool.maxThreadCount();
    auto gate = std::make_shared<Gate>();
    // A thread that finished its task would take the next one, and the pool would start no
    // other: each task waits for the others. Work already running keeps its threads, and the
    // tasks that wait for it give up soon.
    for (int i = 0; i < threads; ++i)
        pool.start([gate, threads] {
            std::unique_lock lock(gate->mutex);
            ++gate->count;
            gate->arrived.notify_all();
            gate->arrived.wait_for(lock, std::chrono::milliseconds(20), [&] { return gate->count >= threads; });
        });
}

HeapRoom prepareToShowLargeWork(std::size_t heapBytes) {
    // Grown here, as only the thread's own heap can be, and backed there.
    HeapRoom room = growThisThreadsHeapBackedElsewhere(heapBytes);
    backgroundPool().start([backing = room.backing()] {
        if (backing) backing();
        startBackgroundThreads();
    });
    return room;
}

HeapRoom growThisWorkersHeap(std::size_t heapBytes) {
    HeapRoom room = growThisThreadsHeapBackedElsewhere(heapBytes);
    // Not on a lowered thread: the sooner the pages are backed, the fewer the work faults in.
    if (std::function<void()> backing = room.backing()) QThreadPool::globalInstance()->start(std::move(backing));
    return room;
}

}  // namespace kelvaro
