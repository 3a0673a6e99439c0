#pragma once
// Lets a widget (any QObject) observe an Observable for as long as it lives.

#include "foundation/observable.h"

#include <QObject>
#include <QPointer>

#include <type_traits>
#include <utility>

namespace kelvaro {

// Holds one subscription as a child of its owner, so it ends when the owner is destroyed.
// Deleting it ends the subscription earlier.
class QtSubscription final : public QObject {
public:
    QtSubscription(QObject* owner, Subscription subscription)
        : QObject(owner), _subscription(std::move(subscription)) {}

    void cancel() { _subscription.cancel(); }
    bool isActive() const { return _subscription.isActive(); }

private:
    Subscription _subscription;
};

// Calls the callback (with the new value, or with nothing) on each change while owner lives.
template <typename T, typename F>
QtSubscription* observe(QObject* owner, Observable<T>& observable, F&& callback) {
    QPointer<QObject> guard(owner);
    auto subscription = observable.subscribe([guard, cb = std::forward<F>(callback)](const T& value) mutable {
        if (guard.isNull()) return;  // owner half-way through destruction
        if constexpr (std::is_invocable_v<std::decay_t<F>&, const T&>) {
            cb(value);
        } else {
            cb();
        }
    });
    return new QtSubscription(owner, std::move(subscription));
}

}  // namespace kelvaro
