#include "foundation/background_threads.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFutureWatcher>
#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace kelvaro::testing {
namespace {

#ifdef Q_OS_LINUX
int niceness() {
    return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
}

// Only the worker's own thread is lowered: lowering the process would slow the UI thread too.
TEST(BackgroundThreads, AWorkerGivesWayAndTheThreadThatStartedItDoesNot) {
    const int before = niceness();
    const int onWorker = runGivingWay(backgroundPool(), [] { return niceness(); }).result();
    EXPECT_EQ(onWorker, std::min(19, before + 10));
    EXPECT_EQ(niceness(), before);
    // Lowered once: the thread keeps its priority for its next tasks rather than sinking further.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(runGivingWay(backgroundPool(), [] { return niceness(); }).result(), onWorker);
}
#endif

// Started from one of the pool's own tasks, as an opening vault starts them: the task that asks
// keeps its thread meanwhile, and neither it nor work given right after waits for long.
TEST(BackgroundThreads, StartingThePoolsThreadsAheadHoldsNoWork) {
    runGivingWay(backgroundPool(), [] { startBackgroundThreads(); }).waitForFinished();
    std::vector<QFuture<int>> work;
    for (int i = 0; i < 2 * backgroundPool().maxThreadCount(); ++i)
        work.push_back(runGivingWay(backgroundPool(), [i] { return i * i; }));
    for (int i = 0; i < int(work.size()); ++i) EXPECT_EQ(work[std::size_t(i)].result(), i * i);
    startBackgroundThreads();  // once per run: nothing more
    EXPECT_EQ(runGivingWay(backgroundPool(), [] { return 7; }).result(), 7);
}

// Whoever awaits the work takes its result as soon as its end is told, while the worker may still
// be letting go of the work: the end is told once all the same. Told again, it resumed an unlock
// that had gone on and ended meanwhile.
TEST(BackgroundThreads, TheEndOfTheWorkIsToldOnceWhenItsResultIsTakenBeforeTheWorkerLetsGo) {
    // What the work holds lets go only once the result was taken.
    struct HeldUntilReleased {
        explicit HeldUntilReleased(std::shared_ptr<QSemaphore> gate) : gate(std::move(gate)) {}
        ~HeldUntilReleased() { gate->acquire(); }
        std::shared_ptr<QSemaphore> gate;
    };
    QThreadPool pool;
    auto gate = std::make_shared<QSemaphore>();
    QFuture<int> future = runGivingWay(pool, [held = std::make_shared<HeldUntilReleased>(gate)] { return 42; });
    int told = 0;
    QFutureWatcher<int> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, [&told] { ++told; });
    watcher.setFuture(future);
    QDeadlineTimer deadline(std::chrono::seconds(30));
    while (told == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    if (told == 1) EXPECT_EQ(future.takeResult(), 42);
    gate->release();
    pool.waitForDone();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(told, 1);
}

// Work its pool lets go without running it still ends its future, cancelled: whoever awaits it
// goes on rather than wait for ever.
TEST(BackgroundThreads, WorkThatNeverRunsEndsItsFutureCancelled) {
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    QSemaphore busy;
    pool.start([&busy] { busy.acquire(); });
    QFuture<int> never = runGivingWay(pool, [] { return 1; });
    pool.clear();
    busy.release();
    pool.waitForDone();
    EXPECT_TRUE(never.isFinished());
    EXPECT_TRUE(never.isCanceled());
}

}  // namespace
}  // namespace kelvaro::testing
