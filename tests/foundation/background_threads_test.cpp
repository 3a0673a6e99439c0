#include "foundation/background_threads.h"

#include <gtest/gtest.h>

#include <algorithm>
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

}  // namespace
}  // namespace kelvaro::testing
