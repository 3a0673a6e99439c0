#include "business_logic/services/helpers/autolocked_vault.h"

#include "support/fake_clock.h"
#include "support/recording_error_reporter.h"

#include <gtest/gtest.h>

#include <coroutine>

namespace kelvaro {
namespace {

using namespace std::chrono_literals;

class TestVault final : public AutolockedVault {
public:
    explicit TestVault(std::shared_ptr<TimerFactory> timers) : AutolockedVault(std::move(timers)) {}

    int locks = 0;
    bool lockIsSlow = false;
    std::coroutine_handle<> pendingLock;

    void finishLock() { std::exchange(pendingLock, nullptr).resume(); }

protected:
    QCoro::Task<void> lockForAutolock() override {
        ++locks;
        if (lockIsSlow) co_await SlowLock{this};
    }

private:
    struct SlowLock {
        TestVault* vault;
        bool await_ready() const { return false; }
        void await_suspend(std::coroutine_handle<> h) { vault->pendingLock = h; }
        void await_resume() const {}
    };
};

struct AutolockFixture : ::testing::Test {
    std::shared_ptr<testing::FakeTimerFactory> timers = std::make_shared<testing::FakeTimerFactory>();
    testing::ScopedRecordingReporter reporter;
    TestVault vault{timers};
    int autolocked = 0;
    std::function<void()> onAutolock = [this] { ++autolocked; };
};

TEST_F(AutolockFixture, ExpiryLogsThenLocksThenCallsBack) {
    vault.lockIsSlow = true;
    vault.setAutolockTimer(300, onAutolock);
    timers->advance(299s);
    EXPECT_EQ(vault.locks, 0);
    timers->advance(1s);
    EXPECT_EQ(reporter->logs, QStringList{"Autolock delay (300 s) expired. Locking."});
    EXPECT_EQ(vault.locks, 1);
    EXPECT_EQ(autolocked, 0);  // the lock has not finished yet
    vault.finishLock();
    EXPECT_EQ(autolocked, 1);
    // Fired: the delay stays stored, and resetting does nothing.
    EXPECT_EQ(vault.autolockDelayInSeconds(), 300);
    vault.resetAutolockDelay();
    timers->advance(1000s);
    EXPECT_EQ(vault.locks, 1);
}

TEST_F(AutolockFixture, SettingATimerCancelsThePreviousOne) {
    vault.setAutolockTimer(60, onAutolock);
    vault.setAutolockTimer(600, onAutolock);
    timers->advance(599s);
    EXPECT_EQ(vault.locks, 0);
    timers->advance(1s);
    EXPECT_EQ(vault.locks, 1);
    EXPECT_EQ(autolocked, 1);
    EXPECT_EQ(timers->activeCount(), 0);
}

TEST_F(AutolockFixture, ResetPostponesTheLock) {
    vault.setAutolockTimer(60, onAutolock);
    timers->advance(50s);
    vault.resetAutolockDelay();
    timers->advance(50s);
    EXPECT_EQ(vault.locks, 0);
    timers->advance(10s);
    EXPECT_EQ(vault.locks, 1);
    EXPECT_EQ(autolocked, 1);
}

TEST_F(AutolockFixture, CancelReturnsToIdle) {
    vault.setAutolockTimer(60, onAutolock);
    vault.cancelAutolockTimer();
    EXPECT_FALSE(vault.autolockDelayInSeconds());
    EXPECT_FALSE(vault.isAutolockTimerRunning());
    vault.resetAutolockDelay();  // idle: nothing to restart
    timers->advance(3600s);
    EXPECT_EQ(vault.locks, 0);
    EXPECT_EQ(autolocked, 0);
    EXPECT_TRUE(reporter->logs.isEmpty());
}

TEST_F(AutolockFixture, CancelDuringTheLockSkipsTheCallback) {
    vault.lockIsSlow = true;
    vault.setAutolockTimer(5, onAutolock);
    timers->advance(5s);
    vault.cancelAutolockTimer();
    vault.finishLock();
    EXPECT_EQ(vault.locks, 1);
    EXPECT_EQ(autolocked, 0);
}

TEST_F(AutolockFixture, ATimerNeverFiresOnADestroyedVault) {
    auto shortLived = std::make_unique<TestVault>(timers);
    shortLived->setAutolockTimer(5, onAutolock);
    shortLived.reset();
    timers->advance(10s);
    EXPECT_EQ(autolocked, 0);
    EXPECT_TRUE(reporter->logs.isEmpty());
}

}  // namespace
}  // namespace kelvaro
