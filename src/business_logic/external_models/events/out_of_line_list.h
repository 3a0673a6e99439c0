#pragma once
// A list kept out of line: one pointer in the object that holds it, the items on the heap when
// there are any. For a list that only rare kinds of a log hold (a connector account's data): an
// event holds its largest kind's room whatever its kind, so a list's own three words would weigh
// on every event. It reads like the const std::vector it converts to, and copies its items.

#include "business_logic/external_models/events/out_of_line_optional.h"

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace kelvaro {

template <class T>
class OutOfLineList {
public:
    using value_type = T;
    using const_iterator = typename std::vector<T>::const_iterator;

    OutOfLineList() = default;
    OutOfLineList(std::vector<T> items) {  // NOLINT: converts like the vector it stands for
        if (!items.empty()) _items = std::move(items);
    }
    OutOfLineList(std::initializer_list<T> items) : OutOfLineList(std::vector<T>(items)) {}

    const std::vector<T>& items() const { return _items ? *_items : noItems(); }
    operator const std::vector<T>&() const { return items(); }  // NOLINT: reads as the vector
    std::size_t size() const { return items().size(); }
    bool empty() const { return !_items; }
    const T& operator[](std::size_t i) const { return items()[i]; }
    const T& at(std::size_t i) const { return items().at(i); }
    const_iterator begin() const { return items().begin(); }
    const_iterator end() const { return items().end(); }

    friend bool operator==(const OutOfLineList& a, const OutOfLineList& b) { return a.items() == b.items(); }
    friend bool operator==(const OutOfLineList& a, const std::vector<T>& b) { return a.items() == b; }

private:
    static const std::vector<T>& noItems() {
        static const std::vector<T> none;
        return none;
    }
    // Empty for no item.
    OutOfLineOptional<std::vector<T>> _items;
};

}  // namespace kelvaro
