#pragma once
// How a screen listens to what the use… hooks read. A screen owns one HookListener with its
// rebuild function and passes it to every hook it calls while building; each value a hook reads
// is then observed (once, however often the screen is built) for as long as the screen and the
// listener live. A hook given no listener reads the value once.
//
// The rebuild is queued on the screen's event loop and merged: one change of a root recomputes
// several values depth by depth, and the screen must see them all, once.

#include "foundation/observable.h"
#include "foundation/qt_observer.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

namespace kelvaro {

class HookListener {
public:
    HookListener(QObject* screen, std::function<void()> rebuild);
    ~HookListener();
    HookListener(const HookListener&) = delete;
    HookListener& operator=(const HookListener&) = delete;

    // Observes the value (unless already observed) and returns it.
    template <class T>
    const T& watch(Observable<T>& observable) {
        if (_screen && _watched.insert(&observable).second)
            _subscriptions.emplace_back(observe(_screen.data(), observable, [state = _state] { state->schedule(); }));
        return observable.value();
    }

    int watchedCount() const { return int(_watched.size()); }

private:
    struct State : std::enable_shared_from_this<State> {
        State(QObject* screen, std::function<void()> rebuild) : screen(screen), rebuild(std::move(rebuild)) {}
        QPointer<QObject> screen;
        std::function<void()> rebuild;
        bool pending = false;
        void schedule();
    };

    QPointer<QObject> _screen;
    std::shared_ptr<State> _state;
    std::unordered_set<const void*> _watched;
    std::vector<QPointer<QtSubscription>> _subscriptions;
};

// Observes the value when a listener is given; returns the value either way.
template <class T>
const T& readOrWatch(Observable<T>& observable, HookListener* listener) {
    return listener ? listener->watch(observable) : observable.value();
}

}  // namespace kelvaro
