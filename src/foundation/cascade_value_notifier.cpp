/*
 * Keeps a registry of values sorted by depth and, when one changes, recomputes its direct and
 * indirect dependents in one pass from low depth to high. A depth is fixed when the value is
 * added, so dependencies must be registered before the values that read them.
 */
#include "foundation/cascade_value_notifier.h"

#include "foundation/background_threads.h"
#include "foundation/error_reporting.h"

#include <QString>

#include <algorithm>

namespace kelvaro {

int CascadeStateNotifier::addCascadeNotifier(std::function<void()> recompute, std::vector<int> dependencies) {
    int depth = 0;
    for (int dependency : dependencies) {
        if (auto it = _references.find(dependency); it != _references.end()) depth = std::max(depth, it->second.depth);
    }
    // With dependencies at depths 0 and 2 the value gets 3; with dependencies that are all
    // unregistered it still gets 1, never a root's 0.
    depth = dependencies.empty() ? 0 : depth + 1;
    _maxDepth = std::max(_maxDepth, depth);

    const int index = _nextIndex;
    _references.insert_or_assign(index, CascadeValueReference{depth, std::move(dependencies), recompute});
    _indicesByDepth[depth].push_back(index);
    // Taken before computing: a compute may create (and so register) values it reads.
    _nextIndex = index + 1;
    if (depth != 0) recompute();
    return index;
}

// An unknown index is ignored. _maxDepth is not lowered, so later passes may walk over emptied
// levels.
void CascadeStateNotifier::removeCascadeNotifier(int index) {
    auto it = _references.find(index);
    if (it == _references.end()) return;
    auto& sameDepth = _indicesByDepth[it->second.depth];
    sameDepth.erase(std::remove(sameDepth.begin(), sameDepth.end(), index), sameDepth.end());
    _references.erase(it);
}

void CascadeStateNotifier::_recomputeAllInOrder(int changedIndex) {
    std::vector<int> changed{changedIndex};
    for (int depth = 0; depth <= _maxDepth; ++depth) {
        auto level = _indicesByDepth.find(depth);
        if (level == _indicesByDepth.end()) continue;
        // A copy: a compute may register new values while we walk this depth.
        const std::vector<int> indices = level->second;
        for (int index : indices) {
            auto ref = _references.find(index);
            // An earlier recompute of this pass may have removed an index that the copy still
            // lists.
            if (ref == _references.end()) continue;
            const auto& deps = ref->second.dependencies;
            bool affected = std::any_of(changed.begin(), changed.end(), [&deps](int c) {
                return std::find(deps.begin(), deps.end(), c) != deps.end();
            });
            if (!affected) continue;
            auto recompute = ref->second.recompute;  // the entry may go away while it runs
            recompute();
            // Added even if the recompute left its value as it was, so dependents run too: with 1
            // reading 0 and 2 reading 1, the list grows from {0} to {0, 1, 2}.
            changed.push_back(index);
        }
    }
}

std::optional<int> CascadeStateNotifier::depthOf(int index) const {
    auto it = _references.find(index);
    if (it == _references.end()) return std::nullopt;
    return it->second.depth;
}

namespace detail {
void reportCascadeComputeFailure(std::exception_ptr error) {
    reportException(QStringLiteral("CascadeValueNotifier.recompute"), std::move(error));
}

void letGoOnWorker(std::shared_ptr<void> held) {
    releaseOnWorker(std::move(held));
}
}  // namespace detail

}  // namespace kelvaro
