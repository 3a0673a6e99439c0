#include "foundation/observable.h"

#include "foundation/error_reporting.h"

#include <QString>

#include <algorithm>

namespace kelvaro::detail {

ListenerList::Id ListenerList::add(std::function<void()> listener) {
    auto id = _nextId++;
    _entries.push_back(std::make_shared<Entry>(Entry{id, std::move(listener), true}));
    return id;
}

void ListenerList::remove(Id id) {
    auto it = std::find_if(_entries.begin(), _entries.end(), [id](const auto& e) { return e->id == id; });
    if (it == _entries.end()) return;
    (*it)->active = false;  // a notification in progress holds a copy of the list
    _entries.erase(it);
}

void ListenerList::deactivateAll() {
    for (const auto& entry : _entries) entry->active = false;
    _entries.clear();
}

void ListenerList::notify(const char* context) {
    // A copy, so listeners may subscribe or unsubscribe while we iterate.
    const auto snapshot = _entries;
    for (const auto& entry : snapshot) {
        if (!entry->active) continue;
        try {
            entry->fn();
        } catch (...) {
            reportException(QString::fromLatin1(context), std::current_exception());
        }
    }
}

}  // namespace kelvaro::detail
