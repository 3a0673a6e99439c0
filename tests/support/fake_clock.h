#pragma once
// A clock and timers that tests drive by hand: nothing sleeps.

#include "foundation/clock.h"

#include <map>
#include <memory>

namespace kelvaro::testing {

class FakeClock final : public Clock {
public:
    explicit FakeClock(DateTime start = DateTime::local(2026, 1, 15, 10, 0, 0)) : _now(start) {}
    DateTime now() const override { return _now; }
    void set(DateTime t) { _now = t; }
    void advance(std::chrono::microseconds d) { _now = _now.addMicros(d.count()); }

private:
    DateTime _now;
};

// Timers fire when the test advances time; callbacks run in due order.
class FakeTimerFactory final : public TimerFactory {
public:
    explicit FakeTimerFactory(std::shared_ptr<FakeClock> clock = nullptr) : _clock(std::move(clock)) {}
    ~FakeTimerFactory() override;

    std::unique_ptr<TimerHandle> singleShot(std::chrono::milliseconds delay, std::function<void()> callback) override;
    std::unique_ptr<TimerHandle> periodic(std::chrono::milliseconds period, std::function<void()> callback) override;

    // Moves time forward, firing every timer that falls due on the way (also the clock's).
    void advance(std::chrono::milliseconds d);
    std::chrono::milliseconds elapsed() const { return _now; }
    int activeCount() const;

private:
    struct Entry;
    friend class FakeTimerHandleImpl;
    std::unique_ptr<TimerHandle> _add(std::chrono::milliseconds delay, bool periodic, std::function<void()> cb);

    std::shared_ptr<FakeClock> _clock;
    std::chrono::milliseconds _now{0};
    std::uint64_t _nextId = 1;
    std::shared_ptr<std::map<std::uint64_t, std::shared_ptr<Entry>>> _entries =
        std::make_shared<std::map<std::uint64_t, std::shared_ptr<Entry>>>();
};

}  // namespace kelvaro::testing
