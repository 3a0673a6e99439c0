#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/next_turn.h"
#include "support/fake_clock.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPromise>

#include <coroutine>
#include <cstdint>
#include <memory>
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

namespace {
QCoro::Task<void> lockAndRecord(AsyncMutex& m, std::vector<int>& order, int id) {
    auto guard = co_await m.lock();
    order.push_back(id);
}
}  // namespace

// Each waiter here releases at once, so every hand-over happens inside the previous one: a
// queue this long overflows the stack unless the hand-over loops instead of recursing.
TEST(AsyncMutex, HandsALongQueueOverWithoutGrowingTheStack) {
    constexpr int kWaiters = 100'000;
    AsyncMutex m;
    FakeTimerFactory timers;
    std::vector<int> order;
    auto holder = holdFor(m, timers, 1, 0, order);
    std::vector<QCoro::Task<void>> waiters;
    waiters.reserve(kWaiters);
    for (int i = 1; i <= kWaiters; ++i) waiters.push_back(lockAndRecord(m, order, i));
    timers.advance(std::chrono::milliseconds(1));
    ASSERT_EQ(order.size(), std::size_t(kWaiters + 2));
    for (int i = 1; i <= kWaiters; ++i) ASSERT_EQ(order[std::size_t(i + 1)], i);
    EXPECT_FALSE(m.isLocked());
    // Still usable: a new holder takes it at once.
    auto again = lockAndRecord(m, order, -7);
    EXPECT_EQ(order.back(), -7);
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
        co_return worker != expected&& QThread::currentThread() == expected;
    }(mainThread);
    EXPECT_TRUE(runTask(std::move(task)));
}

namespace {
// Suspends the coroutine until the test resumes it.
struct Parked {
    std::coroutine_handle<>& handle;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting) noexcept { handle = awaiting; }
    void await_resume() const noexcept {}
};
}  // namespace

// A future whose end is told twice: Qt's promise tells it again when it goes after its result was
// taken. The awaiting coroutine goes on once, from where it awaited; told again, it went past its
// next await, or into its frame once gone. Only the futures' news is delivered here, as in an
// event loop nested in the one that awaited, where the deletion of what watched the future waits.
TEST(WhenFinished, GoesOnOnceWhenTheEndIsToldTwice) {
    const auto deliverFutureNews = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::FutureCallOut); };
    auto promise = std::make_unique<QPromise<int>>();
    promise->start();
    std::coroutine_handle<> parked;
    std::vector<int> seen;
    auto task = [](QFuture<int> future, std::coroutine_handle<>& parked, std::vector<int>& seen) -> QCoro::Task<void> {
        auto finished = whenFinished(future);
        co_await finished;
        seen.push_back(future.takeResult());
        co_await Parked{parked};
        seen.push_back(2);
    }(promise->future(), parked, seen);
    promise->addResult(1);
    promise->finish();
    deliverFutureNews();
    ASSERT_EQ(seen, (std::vector<int>{1}));
    // The result taken, the promise finds its future unfinished as it goes, and tells the end again.
    promise.reset();
    deliverFutureNews();
    ASSERT_EQ(seen, (std::vector<int>{1}));
    parked.resume();
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_TRUE(task.isReady());
}

// The step after the await runs in a task of its own: not within the awaiting one, and after
// what was queued before it.
TEST(NextTurn, ResumesAfterWhatWasQueuedAndNeverWithinTheSameTurn) {
    std::vector<QString> order;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&order] { order.push_back("queued before"); }, Qt::QueuedConnection);
    auto task = [](std::vector<QString>& order) -> QCoro::Task<void> {
        order.push_back("before the await");
        co_await nextTurn();
        order.push_back("after the await");
    }(order);
    EXPECT_EQ(order, (std::vector<QString>{"before the await"}));
    runTask(std::move(task));
    EXPECT_EQ(order, (std::vector<QString>{"before the await", "queued before", "after the await"}));
}

TEST(RunTask, RethrowsTheTaskFailure) {
    EXPECT_THROW(runTask(failing()), std::runtime_error);
    auto slow = []() -> QCoro::Task<int> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        throw std::logic_error("late");
    };
    EXPECT_THROW(runTask(slow()), std::logic_error);
}

// A QTimer keeps its interval in an int of milliseconds: delays past it must neither fire at
// once nor stop while the handle says it is active.
TEST(QtTimers, DelaysBeyondTheIntRangeWaitTheirTime) {
    using std::chrono::milliseconds;
    const milliseconds delays[] = {milliseconds(std::int64_t{1} << 31), milliseconds(std::int64_t{1} << 32),
                                   milliseconds((std::int64_t{1} << 32) + 1), std::chrono::days(40)};
    int fired = 0;
    std::vector<std::unique_ptr<TimerHandle>> timers;
    for (const auto delay : delays) {
        timers.push_back(qtTimerFactory().singleShot(delay, [&fired] { ++fired; }));
        timers.push_back(qtTimerFactory().periodic(delay, [&fired] { ++fired; }));
    }
    for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
    EXPECT_EQ(fired, 0);
    for (const auto& timer : timers) EXPECT_TRUE(timer->isActive());
    for (const auto& timer : timers) timer->cancel();
    for (const auto& timer : timers) EXPECT_FALSE(timer->isActive());

    // A short delay still fires.
    auto shortOne = qtTimerFactory().singleShot(milliseconds(0), [&fired] { ++fired; });
    for (int turn = 0; turn < 5 && fired == 0; ++turn) QCoreApplication::processEvents();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(shortOne->isActive());
}
