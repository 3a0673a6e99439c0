#pragma once
// The numbered event list of a personal vault or personal shared vault: events keyed by the
// index the personal server gave them, iterated in ascending index. Events are read through
// the list and changed only by its changing calls, so that the list can tell a fold what
// happened since it was folded: a list that only grew past its last index keeps its history
// stamp, any other change (an event replaced, removed or inserted below the last index, the
// whole list assigned) gives it a new one. Stamps are unique in the process.
//
// The list stays in memory for as long as its vault is open, and a large vault holds tens of
// thousands of events: they are kept in runs of consecutive entries rather than one allocation
// each. Growing at the end never moves an event (a fold kept from one rebuild to the next holds
// the addresses of those it folded): the last run fills the room it was made with, then a new
// run follows, larger up to kRun entries. An event placed below the last index goes into its
// run, which splits in two past kRun entries.

#include "business_logic/external_models/events/event_variant.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kelvaro {

class IndexedEventList {
    using Run = std::vector<std::pair<std::int64_t, KelvaroEvent>>;
    static constexpr std::size_t kRun = 64;

public:
    using value_type = Run::value_type;

    // Ascending index. Changing the list invalidates its iterators.
    class const_iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = IndexedEventList::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;

        const_iterator() = default;
        reference operator*() const { return (*_runs)[_run][_at]; }
        pointer operator->() const { return &**this; }
        const_iterator& operator++() {
            if (++_at == (*_runs)[_run].size()) {
                ++_run;
                _at = 0;
            }
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        const_iterator& operator--() {
            if (_at == 0) {
                --_run;
                _at = (*_runs)[_run].size();
            }
            --_at;
            return *this;
        }
        const_iterator operator--(int) {
            const_iterator before = *this;
            --*this;
            return before;
        }
        bool operator==(const const_iterator& other) const { return _run == other._run && _at == other._at; }

    private:
        friend class IndexedEventList;
        const_iterator(const std::vector<Run>* runs, std::size_t run, std::size_t at)
            : _runs(runs), _run(run), _at(at) {}
        const std::vector<Run>* _runs = nullptr;
        // The end is past the last run, at 0.
        std::size_t _run = 0, _at = 0;
    };
    using iterator = const_iterator;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    IndexedEventList() : _stamp(newStamp()) {}
    // The first event given for an index counts.
    IndexedEventList(std::initializer_list<value_type> events) : _stamp(newStamp()) {
        for (const auto& [index, event] : events) emplace(index, event);
        _stamp = newStamp();
    }
    // A copy has a history of its own; a moved list keeps its stamp, the emptied source takes
    // a new one.
    IndexedEventList(const IndexedEventList& other) : _runs(other._runs), _size(other._size), _stamp(newStamp()) {}
    IndexedEventList(IndexedEventList&& other) noexcept
        : _runs(std::exchange(other._runs, {})),
          _size(std::exchange(other._size, 0)),
          _stamp(std::exchange(other._stamp, newStamp())) {}
    IndexedEventList& operator=(const IndexedEventList& other) {
        if (this != &other) {
            _runs = other._runs;
            _size = other._size;
            _stamp = newStamp();
        }
        return *this;
    }
    IndexedEventList& operator=(IndexedEventList&& other) noexcept {
        if (this != &other) {
            _runs = std::exchange(other._runs, {});
            _size = std::exchange(other._size, 0);
            _stamp = std::exchange(other._stamp, newStamp());
        }
        return *this;
    }

    bool operator==(const IndexedEventList& other) const {
        return _size == other._size && std::equal(begin(), end(), other.begin());
    }

    const_iterator begin() const { return {&_runs, 0, 0}; }
    const_iterator end() const { return {&_runs, _runs.size(), 0}; }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    std::size_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    const_iterator find(std::int64_t index) const {
        const const_iterator found = lower_bound(index);
        return found != end() && found->first == index ? found : end();
    }
    bool contains(std::int64_t index) const { return find(index) != end(); }
    std::size_t count(std::int64_t index) const { return contains(index) ? 1 : 0; }
    const KelvaroEvent& at(std::int64_t index) const {
        const const_iterator found = find(index);
        if (found == end()) throw std::out_of_range("IndexedEventList::at");
        return found->second;
    }
    // The first event at or past the index.
    const_iterator lower_bound(std::int64_t index) const {
        return _firstWhere([index](std::int64_t at) { return at >= index; });
    }
    // The first event past the index.
    const_iterator upper_bound(std::int64_t index) const {
        return _firstWhere([index](std::int64_t at) { return at > index; });
    }

    std::pair<const_iterator, bool> insert_or_assign(std::int64_t index, KelvaroEvent event) {
        // A list read or received in order grows at its end: no search.
        if (_runs.empty() || index > _runs.back().back().first) return {_append(index, std::move(event)), true};
        _stamp = newStamp();
        const const_iterator at = lower_bound(index);
        if (at->first == index) {
            _runs[at._run][at._at].second = std::move(event);
            return {at, false};
        }
        return {_insertBefore(at, index, std::move(event)), true};
    }
    // Nothing changes when the index is taken.
    std::pair<const_iterator, bool> emplace(std::int64_t index, KelvaroEvent event) {
        if (_runs.empty() || index > _runs.back().back().first) return {_append(index, std::move(event)), true};
        const const_iterator at = lower_bound(index);
        if (at->first == index) return {at, false};
        _stamp = newStamp();
        return {_insertBefore(at, index, std::move(event)), true};
    }
    std::size_t erase(std::int64_t index) {
        const const_iterator at = find(index);
        if (at == end()) return 0;
        Run& run = _runs[at._run];
        run.erase(run.begin() + std::ptrdiff_t(at._at));
        if (run.empty()) _runs.erase(_runs.begin() + std::ptrdiff_t(at._run));
        --_size;
        _stamp = newStamp();
        return 1;
    }
    void clear() {
        _runs.clear();
        _size = 0;
        _stamp = newStamp();
    }

    // Kept while the list only grows past its last index.
    std::uint64_t historyStamp() const { return _stamp; }

private:
    static std::uint64_t newStamp();

    template <class Past>
    const_iterator _firstWhere(Past past) const {
        // The first run whose last event is past, then the first event past in it.
        const auto run =
            std::partition_point(_runs.begin(), _runs.end(), [&](const Run& r) { return !past(r.back().first); });
        if (run == _runs.end()) return end();
        const auto at =
            std::partition_point(run->begin(), run->end(), [&](const value_type& e) { return !past(e.first); });
        return {&_runs, std::size_t(run - _runs.begin()), std::size_t(at - run->begin())};
    }

    const_iterator _append(std::int64_t index, KelvaroEvent event) {
        if (_runs.empty() || _runs.back().size() == _runs.back().capacity())
            _runs.emplace_back().reserve(std::min(kRun, std::size_t(4) << std::min<std::size_t>(_runs.size(), 4)));
        _runs.back().emplace_back(index, std::move(event));
        ++_size;
        return {&_runs, _runs.size() - 1, _runs.back().size() - 1};
    }

    // Before an event of the list.
    const_iterator _insertBefore(const_iterator at, std::int64_t index, KelvaroEvent event) {
        std::size_t run = at._run, position = at._at;
        if (const std::size_t half = _runs[run].size() / 2; _runs[run].size() >= kRun) {
            // A long run gives its second half to a new run after it.
            Run second;
            second.reserve(kRun);
            std::move(_runs[run].begin() + std::ptrdiff_t(half), _runs[run].end(), std::back_inserter(second));
            _runs[run].erase(_runs[run].begin() + std::ptrdiff_t(half), _runs[run].end());
            _runs.insert(_runs.begin() + std::ptrdiff_t(run) + 1, std::move(second));
            if (position >= half) {
                ++run;
                position -= half;
            }
        }
        _runs[run].emplace(_runs[run].begin() + std::ptrdiff_t(position), index, std::move(event));
        ++_size;
        return {&_runs, run, position};
    }

    std::vector<Run> _runs;
    std::size_t _size = 0;
    std::uint64_t _stamp;
};

}  // namespace kelvaro
