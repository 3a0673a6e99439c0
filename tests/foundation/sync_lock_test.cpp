#include "foundation/sync_lock.h"
#include "support/fake_clock.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace kelvaro;
using namespace kelvaro::testing;
using std::chrono::milliseconds;

namespace {

struct Log {
    std::vector<std::string> events;
    void operator()(std::string e) { events.push_back(std::move(e)); }
};

// A body that records its start, waits, records its end and returns its name.
QCoro::Task<std::string> timedWork(SyncLock& lock, SyncScope* parent, FakeTimerFactory* timers, Log* log,
                                   std::string name, int ms) {
    co_return co_await lock.synchronized(
        parent,
        [](SyncScope&, FakeTimerFactory* timers, Log* log, std::string name, int ms) -> QCoro::Task<std::string> {
            (*log)(name + "+");
            co_await timers->sleep(milliseconds(ms));
            (*log)(name + "-");
            co_return name;
        },
        timers, log, name, ms);
}

// A body that fails after waiting.
QCoro::Task<int> failingWork(SyncLock& lock, FakeTimerFactory* timers, Log* log) {
    co_return co_await lock.synchronized(
        nullptr,
        [](SyncScope&, FakeTimerFactory* timers, Log* log) -> QCoro::Task<int> {
            (*log)("bad+");
            co_await timers->sleep(milliseconds(5));
            throw std::runtime_error("sync failed");
        },
        timers, log);
}

}  // namespace

TEST(SyncLock, StartsSynchronouslyWhenFree) {
    SyncLock lock;
    FakeTimerFactory timers;
    Log log;
    EXPECT_FALSE(lock.isHeld());
    auto task = timedWork(lock, nullptr, &timers, &log, "a", 10);
    EXPECT_EQ(log.events, (std::vector<std::string>{"a+"}));  // ran before the call returned
    EXPECT_TRUE(lock.isHeld());
    timers.advance(milliseconds(10));
    EXPECT_EQ(runTask(std::move(task)), "a");
    EXPECT_FALSE(lock.isHeld());
}

TEST(SyncLock, LongQueueOfBodiesThatEndAtOnce) {
    constexpr int kCallers = 100'000;
    SyncLock lock;
    FakeTimerFactory timers;
    Log log;
    auto first = timedWork(lock, nullptr, &timers, &log, "first", 1);
    std::vector<int> served;
    std::vector<QCoro::Task<int>> callers;
    callers.reserve(kCallers);
    for (int i = 0; i < kCallers; ++i)
        callers.push_back(lock.synchronized(
            nullptr,
            [](SyncScope&, std::vector<int>* served, int i) -> QCoro::Task<int> {
                served->push_back(i);
                co_return i;
            },
            &served, i));
    timers.advance(milliseconds(1));
    ASSERT_EQ(served.size(), std::size_t(kCallers));
    for (int i = 0; i < kCallers; ++i) ASSERT_EQ(served[std::size_t(i)], i);
    EXPECT_FALSE(lock.isHeld());
    EXPECT_EQ(runTask(std::move(callers.back())), kCallers - 1);
}

TEST(SyncLock, ServesTopLevelCallersInRequestOrderAndReleasesOnFailure) {
    SyncLock lock;
    FakeTimerFactory timers;
    Log log;
    auto a = timedWork(lock, nullptr, &timers, &log, "a", 30);
    auto bad = failingWork(lock, &timers, &log);
    auto b = timedWork(lock, nullptr, &timers, &log, "b", 1);
    auto c = timedWork(lock, nullptr, &timers, &log, "c", 1);
    EXPECT_EQ(log.events, (std::vector<std::string>{"a+"}));
    timers.advance(milliseconds(100));
    EXPECT_EQ(log.events, (std::vector<std::string>{"a+", "a-", "bad+", "b+", "b-", "c+", "c-"}));
    EXPECT_EQ(runTask(failureOf(std::move(bad))), "sync failed");  // the failure reaches its caller
    EXPECT_EQ(runTask(std::move(c)), "c");
    EXPECT_FALSE(lock.isHeld());
}

namespace {
// A full synchronisation that runs two inner synchronisations at once inside its scope and awaits them.
QCoro::Task<void> fullSync(SyncLock& lock, FakeTimerFactory* timers, Log* log) {
    co_await lock.synchronized(
        nullptr,
        [](SyncScope& scope, SyncLock* lock, FakeTimerFactory* timers, Log* log) -> QCoro::Task<void> {
            (*log)("full+");
            auto first = timedWork(*lock, &scope, timers, log, "inner1", 20);
            auto second = timedWork(*lock, &scope, timers, log, "inner2", 5);
            co_await std::move(first);
            co_await std::move(second);
            (*log)("full-");
        },
        &lock, timers, log);
}
}  // namespace

TEST(SyncLock, InnerCallsQueueAmongSiblingsWithoutWaitingForTheirParent) {
    SyncLock lock;
    FakeTimerFactory timers;
    Log log;
    auto full = fullSync(lock, &timers, &log);
    // Re-entrance: the first inner call started at once although the outer body holds the lock.
    EXPECT_EQ(log.events, (std::vector<std::string>{"full+", "inner1+"}));
    // A top-level request made during the synchronisation (a vault lock, say).
    auto lockRequest = timedWork(lock, nullptr, &timers, &log, "lockVault", 1);
    timers.advance(milliseconds(100));
    EXPECT_EQ(log.events, (std::vector<std::string>{"full+", "inner1+", "inner1-", "inner2+", "inner2-", "full-",
                                                    "lockVault+", "lockVault-"}));
    runTask(std::move(full));
    EXPECT_EQ(runTask(std::move(lockRequest)), "lockVault");
}

TEST(SyncLock, LockAskedDuringASynchronisationReturnsAtOnceAndTakesEffectAfterIt) {
    ScopedRecordingReporter rec;
    SyncLock lock;
    FakeTimerFactory timers;
    Log log;
    bool locked = false;
    auto sync = timedWork(lock, nullptr, &timers, &log, "sync", 50);
    // The personal vault's lock: queued inside the lock and not awaited.
    detach(lock.synchronized(
               nullptr,
               [](SyncScope&, bool* locked) -> QCoro::Task<void> {
                   *locked = true;
                   co_return;
               },
               &locked),
           QStringLiteral("lock"));
    EXPECT_FALSE(locked);
    timers.advance(milliseconds(49));
    EXPECT_FALSE(locked);
    timers.advance(milliseconds(1));
    EXPECT_TRUE(locked);
    EXPECT_EQ(runTask(std::move(sync)), "sync");
    EXPECT_TRUE(rec->reports.empty());
}

TEST(SyncLock, NestedFailureReachesTheParentAndFreesTheSiblings) {
    SyncLock lock;
    FakeTimerFactory timers;
    Log log;
    auto outer = lock.synchronized(
        nullptr,
        [](SyncScope& scope, SyncLock* lock, FakeTimerFactory* timers, Log* log) -> QCoro::Task<std::string> {
            auto failing = lock->synchronized(&scope, [](SyncScope& inner) -> QCoro::Task<void> {
                EXPECT_EQ(inner.depth(), 2);
                throw std::runtime_error("inner failed");
                co_return;
            });
            auto next = timedWork(*lock, &scope, timers, log, "sibling", 1);
            std::string outcome;
            try {
                co_await std::move(failing);
            } catch (const std::runtime_error& e) {
                outcome = e.what();
            }
            outcome += "/" + co_await std::move(next);
            co_return outcome;
        },
        &lock, &timers, &log);
    timers.advance(milliseconds(10));
    EXPECT_EQ(runTask(std::move(outer)), "inner failed/sibling");
    EXPECT_FALSE(lock.isHeld());
}
