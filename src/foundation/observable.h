#pragma once
// Observable values: a stored value whose listeners are called synchronously, in the order
// they subscribed, each time a different value is set. Plain C++; no event loop needed.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace kelvaro {

namespace detail {

// The listeners of one observable. Shared with its subscriptions so either side may go first.
class ListenerList {
public:
    using Id = std::uint64_t;

    Id add(std::function<void()> listener);
    void remove(Id id);
    // Calls the listeners present when the call starts, in subscription order. A listener removed
    // meanwhile is skipped; one added meanwhile waits for the next change. A listener that throws
    // is reported under the context and the others still run.
    void notify(const char* context);
    // The owner is going away: no entry runs again, even in a notification under way.
    void deactivateAll();
    std::size_t size() const { return _entries.size(); }

private:
    struct Entry {
        Id id;
        std::function<void()> fn;
        bool active = true;
    };
    std::vector<std::shared_ptr<Entry>> _entries;
    Id _nextId = 1;
};

}  // namespace detail

// Ends a listener's subscription when destroyed (or cancelled). Move-only.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::ListenerList> list, detail::ListenerList::Id id)
        : _list(std::move(list)), _id(id) {}
    Subscription(Subscription&& other) noexcept : _list(std::move(other._list)), _id(std::exchange(other._id, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            cancel();
            _list = std::move(other._list);
            _id = std::exchange(other._id, 0);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel() {
        if (auto list = _list.lock(); list && _id != 0) list->remove(_id);
        _list.reset();
        _id = 0;
    }
    bool isActive() const { return _id != 0 && !_list.expired(); }

private:
    std::weak_ptr<detail::ListenerList> _list;
    detail::ListenerList::Id _id = 0;
};

// A value that notifies its listeners when it changes. Values compare with ==, so value types
// compare by value and shared_ptr by identity; setting an equal value does nothing.
template <typename T>
class Observable {
public:
    using ValueType = T;

    explicit Observable(T initialValue = T{}) : _value(std::move(initialValue)) {}
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;
    // A listener may destroy the value it hears (a page closing on a result): the
    // notification under way then calls no further listener.
    virtual ~Observable() { _listeners->deactivateAll(); }

    const T& value() const { return _value; }

    void setValue(T newValue) {
        if (_value == newValue) return;
        _replace(std::move(newValue));
    }

    // The listener takes either nothing or the new value (const T&).
    template <typename F>
    Subscription subscribe(F&& listener) {
        std::function<void()> fn;
        if constexpr (std::is_invocable_v<F&, const T&>) {
            fn = [this, l = std::forward<F>(listener)]() mutable { l(_value); };
        } else {
            static_assert(std::is_invocable_v<F&>, "a listener takes no argument or the value");
            fn = std::forward<F>(listener);
        }
        auto id = _listeners->add(std::move(fn));
        return Subscription(_listeners, id);
    }

    std::size_t listenerCount() const { return _listeners->size(); }

protected:
    // Stores the value and notifies every listener, equal to the one it replaces or not.
    void _replace(T newValue) {
        {
            T replaced = std::exchange(_value, std::move(newValue));
            _letGo(replaced);
        }
        // Held here so the list outlives this value if a listener destroys it.
        const auto listeners = _listeners;
        listeners->notify(_notifyContext());
    }

    virtual const char* _notifyContext() const { return "Observable.notifyListeners"; }
    // Where a replaced value goes: unless taken from here, it is destroyed at once, before the
    // listeners hear of its successor.
    virtual void _letGo(T& replaced) { (void)replaced; }

private:
    T _value;
    std::shared_ptr<detail::ListenerList> _listeners = std::make_shared<detail::ListenerList>();
};

}  // namespace kelvaro
