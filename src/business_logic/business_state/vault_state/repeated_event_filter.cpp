#include "business_logic/business_state/vault_state/repeated_event_filter.h"
#include "business_logic/external_models/events/kelvaro_event.h"

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <type_traits>

namespace kelvaro {

namespace {

template <class E>
concept Dated = requires(const E& e) {
    { e.date } -> std::convertible_to<DateTime>;
};
template <class E>
concept WithElementId = requires(const E& e) {
    { e.elId } -> std::convertible_to<QString>;
};
template <class E>
concept WithDeviceIndex = requires(const E& e) {
    { e.deviceIndex } -> std::convertible_to<std::int64_t>;
};

// A hash of what identifies an event made once; none for the kinds a user may repeat as they are.
std::optional<std::size_t> identityOf(const KelvaroEvent& event) {
    return std::visit(
        [](const auto& e) -> std::optional<std::size_t> {
            using E = std::decay_t<decltype(e)>;
            if constexpr (!Dated<E> && !CreationEvent<E>) {
                return std::nullopt;
            } else {
                std::size_t hash = qHash(kindIndexOf<E>);
                if constexpr (WithElementId<E>) {
                    hash = qHashMulti(hash, e.elId);
                } else if constexpr (WithDeviceIndex<E>) {
                    hash = qHashMulti(hash, e.deviceIndex);
                }
                if constexpr (Dated<E>) hash = qHashMulti(hash, e.date.wallMicros());
                return hash;
            }
        },
        event.variant());
}

// Marks an entry whose event was taken back: searches go on past it.
const KelvaroEvent* takenBack() {
    static const char mark = 0;
    return reinterpret_cast<const KelvaroEvent*>(&mark);
}

}  // namespace

bool RepeatedEventFilter::isRepeat(const KelvaroEvent& event) {
    const auto identity = identityOf(event);
    if (!identity) return false;
    const std::size_t mask = _seen.size() - 1;
    if (!_seen.empty()) {
        for (std::size_t slot = *identity & mask; _seen[slot].event != nullptr; slot = (slot + 1) & mask) {
            const Entry& entry = _seen[slot];
            if (entry.identity == *identity && entry.event != takenBack() && *entry.event == event) return true;
        }
    }
    _insert(*identity, &event);
    if (_journaling) _journal.emplace_back(*identity, &event);
    return false;
}

void RepeatedEventFilter::_insert(std::size_t identity, const KelvaroEvent* event) {
    // At most half full, entries taken back included, so that a search ends soon on a free one.
    if (2 * (_used + 1) > _seen.size()) {
        std::size_t size = 64;
        while (size < 4 * (_live + 1)) size *= 2;
        std::vector<Entry> old(size);
        old.swap(_seen);
        _used = _live = 0;
        for (const Entry& entry : old)
            if (entry.event != nullptr && entry.event != takenBack()) _insert(entry.identity, entry.event);
    }
    const std::size_t mask = _seen.size() - 1;
    std::size_t slot = identity & mask;
    while (_seen[slot].event != nullptr) slot = (slot + 1) & mask;
    _seen[slot] = {identity, event};
    ++_used;
    ++_live;
}

void RepeatedEventFilter::_erase(std::size_t identity, const KelvaroEvent* event) {
    if (_seen.empty()) return;
    const std::size_t mask = _seen.size() - 1;
    for (std::size_t slot = identity & mask; _seen[slot].event != nullptr; slot = (slot + 1) & mask) {
        if (_seen[slot].event != event || _seen[slot].identity != identity) continue;
        _seen[slot].event = takenBack();
        --_live;
        return;
    }
}

void RepeatedEventFilter::rollBack() {
    // By address alone: the events themselves may be gone.
    for (auto undo = _journal.rbegin(); undo != _journal.rend(); ++undo) _erase(undo->first, undo->second);
    _journal.clear();
    _journaling = false;
}

}  // namespace kelvaro
