/*
 * Holds the entries in a vector in first-insertion order, beside a hash from each key to its
 * position there, so lookups need no scan. Only the constructor fills the two, which keeps the
 * positions valid.
 */
#pragma once
// A read-only map from texts that keeps the order in which its keys were first inserted.

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <utility>
#include <vector>

namespace kelvaro {

template <class V>
class OrderedMap {
public:
    using Entry = std::pair<QString, V>;

    OrderedMap() = default;
    // A key given twice keeps its first place and its last value.
    explicit OrderedMap(std::vector<Entry> entries) {
        _entries.reserve(entries.size());
        for (auto& entry : entries) {
            const auto found = _index.constFind(entry.first);
            if (found != _index.constEnd()) {
                // For a=1, b=2, a=3 the second "a" overwrites position 0, giving a=3, b=2.
                _entries[*found].second = std::move(entry.second);
            } else {
                // The index is filled first: the size before push_back is the position the entry
                // will take, and its key must be copied before the entry is moved away.
                _index.insert(entry.first, static_cast<qsizetype>(_entries.size()));
                _entries.push_back(std::move(entry));
            }
        }
    }

    // The pointer leads into the map's own storage, so it must not outlive the map.
    const V* find(const QString& key) const {
        const auto found = _index.constFind(key);
        return found == _index.constEnd() ? nullptr : &_entries[*found].second;
    }
    bool contains(const QString& key) const { return _index.contains(key); }
    std::size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }

    auto begin() const { return _entries.cbegin(); }
    auto end() const { return _entries.cend(); }
    const std::vector<Entry>& entries() const { return _entries; }
    QStringList keys() const {
        QStringList keys;
        keys.reserve(static_cast<qsizetype>(_entries.size()));
        for (const auto& entry : _entries) keys.append(entry.first);
        return keys;
    }

private:
    std::vector<Entry> _entries;
    QHash<QString, qsizetype> _index;
};

}  // namespace kelvaro
