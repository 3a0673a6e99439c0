#pragma once
// Cascading observable values. Each value registers with a registry, naming the cascade values
// it is computed from; the registry gives it a depth (0 for a root, else 1 + the deepest
// registered dependency). When a root changes, every value that depends on it, directly or not,
// is recomputed exactly once, depth by depth, before the root's other listeners run.
//
// A recomputed list is a new list: its listeners hear of it even when it holds the same
// elements as the one it replaces, unless the compute gave back the list it holds
// (unchanged()). Other values notify only when they differ.

#include "foundation/observable.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kelvaro {

template <typename T>
class CascadeValueNotifier;

class CascadeStateNotifier {
public:
    CascadeStateNotifier() = default;
    CascadeStateNotifier(const CascadeStateNotifier&) = delete;
    CascadeStateNotifier& operator=(const CascadeStateNotifier&) = delete;

    // Registers one value and returns its index. A value with dependencies is recomputed at once,
    // so its initial value is replaced before anyone can observe it. Dependencies that are not
    // registered are skipped when computing the depth.
    int addCascadeNotifier(std::function<void()> recompute, std::vector<int> dependencies);
    // Forgets a value (only when it is destroyed; process-wide values never are).
    void removeCascadeNotifier(int index);

    std::optional<int> depthOf(int index) const;
    int maxDepth() const { return _maxDepth; }
    int nextIndex() const { return _nextIndex; }

private:
    // Run by a root's first listener only: propagates a change of the value with that index.
    template <typename T>
    friend class CascadeValueNotifier;
    void _recomputeAllInOrder(int changedIndex);

    // One registered value.
    struct CascadeValueReference {
        int depth;
        std::vector<int> dependencies;
        std::function<void()> recompute;
    };

    int _nextIndex = 0;
    std::unordered_map<int, CascadeValueReference> _references;
    std::map<int, std::vector<int>> _indicesByDepth;
    int _maxDepth = 0;
};

namespace detail {
// Reports a compute that threw; the value keeps its old value.
void reportCascadeComputeFailure(std::exception_ptr error);
// From this many entries on, a replaced value that may go on a worker does.
inline constexpr std::size_t kLetGoOnWorkerFrom = 256;
// Lets the last reference to a replaced value go on a worker.
void letGoOnWorker(std::shared_ptr<void> held);
// A list of elements (not a text, not a map).
template <typename T>
concept CascadeList = requires(const T& list) {
    typename T::value_type;
    list.begin();
    list.end();
    list.size();
} && !std::is_same_v<T, QString> && !requires { typename T::key_type; };
}  // namespace detail

template <typename T>
class CascadeValueNotifier : public Observable<T> {
public:
    using Compute = std::function<T()>;

    // A root: no compute, no dependencies.
    CascadeValueNotifier(T initialValue, std::shared_ptr<CascadeStateNotifier> registry)
        : CascadeValueNotifier(Compute{}, {}, std::move(initialValue), std::move(registry)) {}

    // A derived value: compute reads the values whose cascadeIdx are listed in dependencies.
    CascadeValueNotifier(Compute compute, std::vector<int> dependencies, T initialValue,
                         std::shared_ptr<CascadeStateNotifier> registry)
        : Observable<T>(std::move(initialValue)), _compute(std::move(compute)), _registry(std::move(registry)) {
        _cascadeIdx = _registry->addCascadeNotifier([this] { _recompute(); }, std::move(dependencies));
        if (_registry->depthOf(_cascadeIdx) == 0) {
            // The first listener of a root, so the derived values are up to date before any screen hears.
            // The registry is held for the whole pass: a listener may destroy the last values
            // that own it.
            std::weak_ptr<CascadeStateNotifier> registry = _registry;
            int index = _cascadeIdx;
            _propagation = this->subscribe([registry, index] {
                if (const auto held = registry.lock()) held->_recomputeAllInOrder(index);
            });
        }
    }

    ~CascadeValueNotifier() override { _registry->removeCascadeNotifier(_cascadeIdx); }

    // A large value (a vault's whole list) made elsewhere is let go on a worker when replaced:
    // freeing thousands of entries would take the UI thread milliseconds, when a vault locks
    // say. Only for values whose parts may be destroyed on any thread (no QObject).
    void letReplacedGoOnWorker() { _replacedOnWorker = true; }

    // For this value's own compute: gives back the value held, which stays as it is, so its
    // listeners hear nothing (a list made from the very inputs it was made from before).
    const T& unchanged() {
        _keptByCompute = true;
        return this->value();
    }

    int cascadeIdx() const { return _cascadeIdx; }
    const std::shared_ptr<CascadeStateNotifier>& registry() const { return _registry; }

protected:
    const char* _notifyContext() const override { return "CascadeValueNotifier.notifyListeners"; }
    void _letGo(T& replaced) override {
        if constexpr (requires { replaced.size(); }) {
            if (_replacedOnWorker && std::size_t(replaced.size()) >= detail::kLetGoOnWorkerFrom)
                detail::letGoOnWorker(std::make_shared<T>(std::move(replaced)));
        }
    }

private:
    void _recompute() {
        if (!_compute) return;
        std::optional<T> next;
        _keptByCompute = false;
        try {
            next.emplace(_compute());
        } catch (...) {
            detail::reportCascadeComputeFailure(std::current_exception());
            return;
        }
        if (std::exchange(_keptByCompute, false)) return;
        if constexpr (detail::CascadeList<T>)
            this->_replace(std::move(*next));
        else
            this->setValue(std::move(*next));
    }

    Compute _compute;
    std::shared_ptr<CascadeStateNotifier> _registry;
    int _cascadeIdx = -1;
    Subscription _propagation;
    bool _replacedOnWorker = false;
    bool _keptByCompute = false;
};

}  // namespace kelvaro
