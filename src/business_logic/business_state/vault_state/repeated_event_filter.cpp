/*
 * Recognises a second copy of an event in two steps: a hash of its identifying fields narrows the
 * search, then full equality decides. isRepeat stores the address of each event it lets through,
 * and while the journal is open it notes the same address there. rollBack walks that journal to
 * take those entries out of the table again.
 */
#include "business_logic/business_state/vault_state/repeated_event_filter.h"
#include "business_logic/external_models/events/event_schema.h"
#include "business_logic/external_models/events/id_hash.h"
#include "business_logic/external_models/events/kelvaro_event.h"

#include <cstdint>
#include <functional>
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
            // An event with neither a date nor a creation's new id has nothing to tell a copy from
            // a genuine repetition, so it gets no identity and isRepeat lets it through
            // unrecorded.
            if constexpr (!Dated<E> && !CreationEvent<E>) {
                return std::nullopt;
            } else {
                // Plain, unseeded hashes: one event in two of a long log goes through here.
                std::size_t hash = kindIndexOf<E>;
                // The element id takes precedence over a device index when a kind has both. A kind
                // with neither is hashed by its index and date alone.
                if constexpr (WithElementId<E>) {
                    hash = event_schema::combineHash(hash, id_hash::of(e.elId));
                } else if constexpr (WithDeviceIndex<E>) {
                    hash = event_schema::combineHash(hash, std::hash<std::int64_t>{}(e.deviceIndex));
                }
                if constexpr (Dated<E>)
                    hash = event_schema::combineHash(hash, std::hash<std::int64_t>{}(e.date.wallMicros()));
                return hash;
            }
        },
        event.variant());
}

}  // namespace

bool RepeatedEventFilter::isRepeat(const KelvaroEvent& event) {
    const auto identity = identityOf(event);
    if (!identity) return false;
    // Two different events may share a hash, so a match counts as a repeat after the whole events
    // compare equal.
    if (_seen.find(*identity, [&](const Entry& entry) { return *entry.event == event; })) return true;
    _seen.insert({*identity, &event});
    // Repeats have returned by now, so the journal names first sightings alone, and a rollback
    // cannot remove an entry made before the journal was opened.
    if (_journaling) _journal.emplace_back(*identity, &event);
    return false;
}

void RepeatedEventFilter::rollBack() {
    // By address alone: the events themselves may be gone.
    for (auto undo = _journal.rbegin(); undo != _journal.rend(); ++undo) {
        const KelvaroEvent* event = undo->second;
        if (Entry* entry = _seen.find(undo->first, [&](const Entry& e) { return e.event == event; }))
            _seen.takeBack(*entry);
    }
    _journal.clear();
    _journaling = false;
}

}  // namespace kelvaro
