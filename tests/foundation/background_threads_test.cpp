#include "foundation/background_threads.h"

#include <gtest/gtest.h>

#include <algorithm>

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

}  // namespace
}  // namespace kelvaro::testing
