// What a timer's callback may do to its own handle, on Qt's timers and on the fake ones alike:
// tests run on the fake, the program on Qt's, and a difference between them hides crashes.
#include "foundation/clock.h"
#include "support/fake_clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace kelvaro {
namespace {

using std::chrono::milliseconds;

enum class TimerKind { qt, fake };

void PrintTo(TimerKind kind, std::ostream* out) {
    *out << (kind == TimerKind::qt ? "Qt timers" : "fake timers");
}

class TimerCallbacks : public ::testing::TestWithParam<TimerKind> {
protected:
    TimerFactory& timers() { return GetParam() == TimerKind::qt ? qtTimerFactory() : _fake; }

    // Lets time pass until the condition holds (false when it never does).
    bool runUntil(const std::function<bool()>& condition) {
        if (GetParam() == TimerKind::fake) {
            for (int step = 0; step < 1000 && !condition(); ++step) _fake.advance(milliseconds(1));
            return condition();
        }
        QDeadlineTimer deadline(std::chrono::seconds(10));
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        return condition();
    }
    // Lets several periods of a 1 ms timer pass.
    void runAWhile() {
        if (GetParam() == TimerKind::fake) {
            _fake.advance(milliseconds(50));
            return;
        }
        QDeadlineTimer deadline(milliseconds(50));
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }

private:
    testing::FakeTimerFactory _fake;
};

// What a callback works on. The callback reads its captures only before it touches its handle,
// so that a lost capture shows as a failed expectation, not as a read of freed memory.
struct Probe {
    std::unique_ptr<TimerHandle> handle;
    std::weak_ptr<int> held;  // what the callback captured: the page it updates, say
    int calls = 0;
    bool heldAfterDrop = false;
    std::vector<QString> log;
};

TEST_P(TimerCallbacks, ACallbackThatDropsItsOwnHandleKeepsWhatItHoldsUntilItReturns) {
    for (const bool periodic : {false, true}) {
        SCOPED_TRACE(periodic ? "periodic" : "single shot");
        Probe probe;
        auto value = std::make_shared<int>(7);
        probe.held = value;
        std::function<void()> callback = [probe = &probe, value = std::move(value)] {
            Probe& p = *probe;
            ++p.calls;
            p.handle.reset();
            p.heldAfterDrop = !p.held.expired();
        };
        probe.handle =
            periodic ? timers().periodic(milliseconds(1), callback) : timers().singleShot(milliseconds(0), callback);
        callback = nullptr;  // the timer holds the only copy
        ASSERT_TRUE(runUntil([&] { return probe.calls > 0; }));
        EXPECT_TRUE(probe.heldAfterDrop);
        // Released once it has returned, and a dropped periodic timer fires no more.
        EXPECT_TRUE(probe.held.expired());
        runAWhile();
        EXPECT_EQ(probe.calls, 1);
    }
}

TEST_P(TimerCallbacks, ACallbackThatReplacesItsOwnHandleStartsTheNextTimer) {
    Probe probe;
    auto value = std::make_shared<int>(7);
    probe.held = value;
    TimerFactory& factory = timers();
    probe.handle = factory.singleShot(milliseconds(0), [probe = &probe, &factory, value = std::move(value)] {
        Probe& p = *probe;
        p.log.push_back(QStringLiteral("first"));
        p.handle = factory.singleShot(milliseconds(1), [&p] { p.log.push_back(QStringLiteral("second")); });
        p.heldAfterDrop = !p.held.expired();
    });
    ASSERT_TRUE(runUntil([&] { return probe.log.size() == 2; }));
    EXPECT_EQ(probe.log, (std::vector<QString>{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_TRUE(probe.heldAfterDrop);
    EXPECT_TRUE(probe.held.expired());
    EXPECT_FALSE(probe.handle->isActive());
}

TEST_P(TimerCallbacks, APeriodicCallbackKeepsItsOwnStateFromOneFiringToTheNext) {
    std::vector<int> seen;
    auto handle = timers().periodic(milliseconds(1), [&seen, count = 0]() mutable { seen.push_back(++count); });
    ASSERT_TRUE(runUntil([&] { return seen.size() >= 3; }));
    handle.reset();
    EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 3), (std::vector<int>{1, 2, 3}));
}

TEST_P(TimerCallbacks, DroppingAPendingHandleReleasesItsCallbackAtOnce) {
    auto value = std::make_shared<int>(7);
    const std::weak_ptr<int> held = value;
    bool fired = false;
    auto handle = timers().singleShot(milliseconds(1), [&fired, value = std::move(value)] { fired = true; });
    EXPECT_FALSE(held.expired());
    handle.reset();
    EXPECT_TRUE(held.expired());
    runAWhile();
    EXPECT_FALSE(fired);
}

INSTANTIATE_TEST_SUITE_P(QtAndFake, TimerCallbacks, ::testing::Values(TimerKind::qt, TimerKind::fake),
                         [](const auto& info) { return info.param == TimerKind::qt ? "Qt" : "Fake"; });

}  // namespace
}  // namespace kelvaro
