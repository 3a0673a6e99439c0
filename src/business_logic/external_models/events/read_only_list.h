#pragma once
// A list that an event holds: read like the const QList it converts to, never changed in place,
// so that nothing changes an event's list once the event is made (a changed event is a new one:
// copy it and give it another list). Copies share the items, as a QList's do.

#include <QList>

#include <initializer_list>
#include <utility>

namespace kelvaro {

template <class T>
class ReadOnlyList {
public:
    using value_type = T;
    using const_iterator = typename QList<T>::const_iterator;

    ReadOnlyList() = default;
    ReadOnlyList(QList<T> items) : _items(std::move(items)) {}  // NOLINT: converts like the list it holds
    ReadOnlyList(std::initializer_list<T> items) : _items(items) {}

    const QList<T>& items() const { return _items; }
    operator const QList<T>&() const { return _items; }  // NOLINT: reads as the list
    qsizetype size() const { return _items.size(); }
    bool isEmpty() const { return _items.isEmpty(); }
    bool empty() const { return _items.isEmpty(); }
    const T& operator[](qsizetype i) const { return _items[i]; }
    const T& at(qsizetype i) const { return _items.at(i); }
    const_iterator begin() const { return _items.cbegin(); }
    const_iterator end() const { return _items.cend(); }

    friend bool operator==(const ReadOnlyList& a, const ReadOnlyList& b) { return a._items == b._items; }
    friend bool operator==(const ReadOnlyList& a, const QList<T>& b) { return a._items == b; }

private:
    QList<T> _items;
};

}  // namespace kelvaro
