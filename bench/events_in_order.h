#pragma once
// The events of an indexed list in index order, as a range the fold iterates. (Not through
// std::views::values: clang 14 with GCC 12's library does not take the list for a range.)

#include "business_logic/external_models/perso_vault/indexed_event_list.h"

namespace kelvaro::bench {

struct EventsInOrder {
    const IndexedEventList& list;

    struct iterator {
        IndexedEventList::const_iterator at;
        const KelvaroEvent& operator*() const { return at->second; }
        iterator& operator++() {
            ++at;
            return *this;
        }
        bool operator==(const iterator&) const = default;
    };
    iterator begin() const { return {list.begin()}; }
    iterator end() const { return {list.end()}; }
};

}  // namespace kelvaro::bench
