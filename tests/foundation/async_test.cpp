#include "foundation/async.h"
#include "foundation/clock.h"
#include "support/fake_clock.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {
QCoro::Task<void> holdFor(AsyncMutex& m, FakeTimerFactory& timers, int ms, int id, std::vector<int>& order) {
    auto guard = co_await m.lock();
    order.push_back(id);
    co_await timers.sleep(std::chrono::milliseconds(ms));
    order.push_back(-id);
}

QCoro::Task<void> failing() {
    co_await std::suspend_never{};
    throw std::runtime_error("boom");
}
}  // namespace

TEST(AsyncMutex, ServesWaitersFirstInFirstOut) {
    AsyncMutex m;
    FakeTimerFactory timers;
    std::vector<int> order;
    auto a = holdFor(m, timers, 10, 1, order);
    auto b = holdFor(m, timers, 1, 2, order);
    auto c = holdFor(m, timers, 1, 3, order);
    EXPECT_EQ(order, (std::vector<int>{1}));
    timers.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(order, (std::vector<int>{1, -1, 2, -2, 3, -3}));
    EXPECT_FALSE(m.isLocked());
}

TEST(Detach, ReportsTheFailureWithItsTag) {
    ScopedRecordingReporter rec;
    detach(failing(), QStringLiteral("someStory"));
    ASSERT_EQ(rec->reports.size(), 1u);
    EXPECT_EQ(rec->reports[0].storyName, "someStory");
    EXPECT_EQ(rec->reports[0].text, "boom");
}

TEST(FakeTimers, PeriodicAndCancelled) {
    auto clock = std::make_shared<FakeClock>();
    FakeTimerFactory timers(clock);
    int ticks = 0, once = 0;
    auto p = timers.periodic(std::chrono::milliseconds(10), [&] { ++ticks; });
    auto s = timers.singleShot(std::chrono::milliseconds(5), [&] { ++once; });
    auto start = clock->now();
    timers.advance(std::chrono::milliseconds(35));
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(clock->now().microsSince(start), 35000);
    p.reset();
    timers.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(ticks, 3);
}

TEST(OnWorker, ReturnsTheValueOnTheCallingThread) {
    auto* mainThread = QThread::currentThread();
    auto task = [](QThread* expected) -> QCoro::Task<bool> {
        QThread* worker = co_await onWorker([] { return QThread::currentThread(); });
        co_return worker != expected && QThread::currentThread() == expected;
    }(mainThread);
    EXPECT_TRUE(runTask(std::move(task)));
}

TEST(RunTask, RethrowsTheTaskFailure) {
    EXPECT_THROW(runTask(failing()), std::runtime_error);
    auto slow = []() -> QCoro::Task<int> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        throw std::logic_error("late");
    };
    EXPECT_THROW(runTask(slow()), std::logic_error);
}
