#include "support/fake_clock.h"

#include <algorithm>
#include <vector>

namespace kelvaro::testing {

// The callback is shared as Qt's timers share it: a firing keeps it alive even when it destroys
// its own handle, and the handle's end releases it (and what it holds) at once.
struct FakeTimerFactory::Entry {
    std::chrono::milliseconds due;
    std::chrono::milliseconds period;
    bool periodic;
    std::shared_ptr<std::function<void()>> callback;
    bool active = true;
};

class FakeTimerHandleImpl final : public TimerHandle {
public:
    explicit FakeTimerHandleImpl(std::shared_ptr<FakeTimerFactory::Entry> e) : _e(std::move(e)) {}
    ~FakeTimerHandleImpl() override {
        cancel();
        _e->callback.reset();
    }
    void cancel() override { _e->active = false; }
    bool isActive() const override { return _e->active; }

private:
    std::shared_ptr<FakeTimerFactory::Entry> _e;
};

FakeTimerFactory::~FakeTimerFactory() = default;

std::unique_ptr<TimerHandle> FakeTimerFactory::_add(std::chrono::milliseconds delay, bool periodic,
                                                    std::function<void()> cb) {
    auto e = std::make_shared<Entry>(
        Entry{_now + delay, delay, periodic, std::make_shared<std::function<void()>>(std::move(cb))});
    (*_entries)[_nextId++] = e;
    return std::make_unique<FakeTimerHandleImpl>(e);
}

std::unique_ptr<TimerHandle> FakeTimerFactory::singleShot(std::chrono::milliseconds delay,
                                                          std::function<void()> callback) {
    return _add(delay, false, std::move(callback));
}

std::unique_ptr<TimerHandle> FakeTimerFactory::periodic(std::chrono::milliseconds period,
                                                        std::function<void()> callback) {
    return _add(period, true, std::move(callback));
}

void FakeTimerFactory::advance(std::chrono::milliseconds d) {
    const auto target = _now + d;
    for (;;) {
        // Drop cancelled timers, then find the earliest due one.
        std::erase_if(*_entries, [](const auto& kv) { return !kv.second->active; });
        std::shared_ptr<Entry> next;
        for (const auto& [id, e] : *_entries)
            if (e->due <= target && (!next || e->due < next->due)) next = e;
        if (!next) break;
        if (_clock) _clock->advance(next->due - _now);
        _now = next->due;
        if (next->periodic) next->due += std::max(next->period, std::chrono::milliseconds(1));
        else next->active = false;
        const auto callback = next->callback;  // the callback may cancel, destroy or replace its handle
        (*callback)();
    }
    if (_clock) _clock->advance(target - _now);
    _now = target;
}

int FakeTimerFactory::activeCount() const {
    return int(std::count_if(_entries->begin(), _entries->end(), [](const auto& kv) { return kv.second->active; }));
}

}  // namespace kelvaro::testing
