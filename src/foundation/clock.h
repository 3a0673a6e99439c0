#pragma once
// Time and timers used by logic go through these seams so tests never sleep.

#include "foundation/date_time.h"

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

namespace kelvaro {

class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime now() const = 0;  // local time
};

class SystemClock final : public Clock {
public:
    DateTime now() const override { return DateTime::now(); }
};

// The process clock (a SystemClock unless a test replaced it).
const Clock& systemClock();
std::shared_ptr<const Clock> sharedSystemClock();

// A started timer; destroying the handle cancels it and releases the callback. The callback may
// itself cancel, destroy or replace its handle: it stays alive until it returns.
class TimerHandle {
public:
    virtual ~TimerHandle() = default;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    virtual std::unique_ptr<TimerHandle> singleShot(std::chrono::milliseconds delay, std::function<void()> callback) = 0;
    virtual std::unique_ptr<TimerHandle> periodic(std::chrono::milliseconds period, std::function<void()> callback) = 0;

    // co_await timers.sleep(ms): resumes after the delay (on the factory's notion of time).
    struct SleepAwaiter {
        TimerFactory& factory;
        std::chrono::milliseconds delay;
        std::unique_ptr<TimerHandle> timer;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) {
            timer = factory.singleShot(delay, [h] { h.resume(); });
        }
        void await_resume() noexcept {}
    };
    SleepAwaiter sleep(std::chrono::milliseconds delay) { return SleepAwaiter{*this, delay, nullptr}; }
};

// Timers on the Qt event loop.
class QtTimerFactory final : public TimerFactory {
public:
    std::unique_ptr<TimerHandle> singleShot(std::chrono::milliseconds delay, std::function<void()> callback) override;
    std::unique_ptr<TimerHandle> periodic(std::chrono::milliseconds period, std::function<void()> callback) override;
};

TimerFactory& qtTimerFactory();
std::shared_ptr<TimerFactory> sharedQtTimerFactory();

}  // namespace kelvaro
