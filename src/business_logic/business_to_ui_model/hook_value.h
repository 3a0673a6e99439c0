#pragma once
// What a screen hook gives: a value computed from observables and recomputed whenever one of
// them changes. The screen reads value() and observes it (qt_observer.h) for as long as it
// lives; dropping the hook ends its subscriptions.

#include "foundation/observable.h"

#include <functional>
#include <utility>
#include <vector>

namespace kelvaro {

template <typename T>
class HookValue final : public Observable<T> {
public:
    using Compute = std::function<T()>;

    explicit HookValue(Compute compute) : Observable<T>(compute()), _compute(std::move(compute)) {}

    template <typename S>
    HookValue& recomputeOn(Observable<S>& source) {
        _sources.push_back(source.subscribe([this] { recompute(); }));
        return *this;
    }

    void recompute() { this->setValue(_compute()); }

private:
    Compute _compute;
    std::vector<Subscription> _sources;
};

}  // namespace kelvaro
