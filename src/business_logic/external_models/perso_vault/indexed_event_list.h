#pragma once
// The numbered event list of a personal vault or personal shared vault: events keyed by the
// index the personal server gave them, iterated in ascending index. Events are read through
// the list and changed only by its changing calls, so that the list can tell a fold what
// happened since it was folded: a list that only grew past its last index keeps its history
// stamp, any other change (an event replaced, removed or inserted below the last index, the
// whole list assigned) gives it a new one. Stamps are unique in the process.

#include "business_logic/external_models/events/event_variant.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <utility>

namespace kelvaro {

class IndexedEventList {
public:
    using Events = std::map<std::int64_t, KelvaroEvent>;
    using value_type = Events::value_type;
    using const_iterator = Events::const_iterator;
    using iterator = Events::const_iterator;
    using const_reverse_iterator = Events::const_reverse_iterator;

    IndexedEventList() : _stamp(newStamp()) {}
    IndexedEventList(std::initializer_list<value_type> events) : _events(events), _stamp(newStamp()) {}
    // A copy has a history of its own; a moved list keeps its stamp, the emptied source takes
    // a new one.
    IndexedEventList(const IndexedEventList& other) : _events(other._events), _stamp(newStamp()) {}
    IndexedEventList(IndexedEventList&& other) noexcept
        : _events(std::move(other._events)), _stamp(std::exchange(other._stamp, newStamp())) {
        other._events.clear();
    }
    IndexedEventList& operator=(const IndexedEventList& other) {
        if (this != &other) {
            _events = other._events;
            _stamp = newStamp();
        }
        return *this;
    }
    IndexedEventList& operator=(IndexedEventList&& other) noexcept {
        if (this != &other) {
            _events = std::move(other._events);
            other._events.clear();
            _stamp = std::exchange(other._stamp, newStamp());
        }
        return *this;
    }

    bool operator==(const IndexedEventList& other) const { return _events == other._events; }

    const_iterator begin() const { return _events.begin(); }
    const_iterator end() const { return _events.end(); }
    const_reverse_iterator rbegin() const { return _events.rbegin(); }
    const_reverse_iterator rend() const { return _events.rend(); }
    std::size_t size() const { return _events.size(); }
    bool empty() const { return _events.empty(); }
    const_iterator find(std::int64_t index) const { return _events.find(index); }
    bool contains(std::int64_t index) const { return _events.contains(index); }
    std::size_t count(std::int64_t index) const { return _events.count(index); }
    const KelvaroEvent& at(std::int64_t index) const { return _events.at(index); }
    const_iterator lower_bound(std::int64_t index) const { return _events.lower_bound(index); }
    const_iterator upper_bound(std::int64_t index) const { return _events.upper_bound(index); }

    std::pair<const_iterator, bool> insert_or_assign(std::int64_t index, KelvaroEvent event) {
        // A list read or received in order grows at its end: no search down the tree.
        if (_events.empty() || index > _events.rbegin()->first)
            return {_events.emplace_hint(_events.end(), index, std::move(event)), true};
        _noteChangeAt(index);
        return _events.insert_or_assign(index, std::move(event));
    }
    // Nothing changes when the index is taken.
    std::pair<const_iterator, bool> emplace(std::int64_t index, KelvaroEvent event) {
        if (_events.contains(index)) return {_events.find(index), false};
        _noteChangeAt(index);
        return _events.emplace(index, std::move(event));
    }
    std::size_t erase(std::int64_t index) {
        const std::size_t erased = _events.erase(index);
        if (erased) _stamp = newStamp();
        return erased;
    }
    void clear() {
        _events.clear();
        _stamp = newStamp();
    }

    // Kept while the list only grows past its last index.
    std::uint64_t historyStamp() const { return _stamp; }

private:
    static std::uint64_t newStamp();
    void _noteChangeAt(std::int64_t index) {
        if (!_events.empty() && index <= _events.rbegin()->first) _stamp = newStamp();
    }

    Events _events;
    std::uint64_t _stamp;
};

}  // namespace kelvaro
