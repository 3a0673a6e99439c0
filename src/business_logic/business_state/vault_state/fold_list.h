#pragma once
// The working list of a fold: records in fold order with an index by key, so that each
// event of a long log finds the records it changes without scanning the list. Removed
// records leave an empty slot until the list is taken, which keeps the order of the others.
// While a journal is open, each change records how to undo it, so that a fold kept from one
// rebuild to the next can take back what it folded last over the part it keeps.

#include <QString>
#include <QVarLengthArray>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kelvaro {

// Element ids are short texts looked up once per event of a long log: a plain, unseeded hash
// of their UTF-16 code units is enough and much cheaper than a keyed one.
struct FoldKeyHash {
    std::size_t operator()(const QString& key) const noexcept {
        return std::hash<std::u16string_view>{}(
            std::u16string_view(reinterpret_cast<const char16_t*>(key.utf16()), static_cast<std::size_t>(key.size())));
    }
    std::size_t operator()(std::int64_t key) const noexcept { return std::hash<std::int64_t>{}(key); }
};

template <class Key, class T>
class FoldList {
public:
    void append(const Key& key, T value) {
        _positions[key].append(static_cast<qsizetype>(_slots.size()));
        _slots.push_back({key, std::move(value)});
        if (_journaling) _journal.push_back({.kind = Undo::appended, .key = key});
    }

    // Every record with that key.
    void removeAll(const Key& key) {
        const auto found = _positions.find(key);
        if (found == _positions.end()) return;
        if (_journaling) {
            Undo undo{.kind = Undo::removed, .key = key, .positions = found->second};
            undo.values.reserve(std::size_t(found->second.size()));
            for (qsizetype position : found->second) undo.values.push_back(std::move(*_slots[position].value));
            _journal.push_back(std::move(undo));
        }
        for (qsizetype position : found->second) _slots[position].value.reset();
        _positions.erase(found);
    }

    // Replaces every record with that key, in place, by update(record).
    template <class F>
    void updateAll(const Key& key, F&& update) {
        const auto found = _positions.find(key);
        if (found == _positions.end()) return;
        for (qsizetype position : found->second) _replace(position, update(std::as_const(*_slots[position].value)));
    }

    bool contains(const Key& key) const { return _positions.contains(key); }
    const T* first(const Key& key) const {
        const auto found = _positions.find(key);
        return found == _positions.end() ? nullptr : &*_slots[found->second.front()].value;
    }

    // As a map: a present key keeps its place and takes the new value.
    void assign(const Key& key, T value) {
        const auto found = _positions.find(key);
        if (found == _positions.end()) return append(key, std::move(value));
        for (qsizetype position : found->second) _replace(position, value);
    }

    // Changes from now on are recorded.
    void openJournal() { _journaling = true; }
    // Undoes the changes recorded, latest first, and closes the journal.
    void rollBack() {
        for (auto undo = _journal.rbegin(); undo != _journal.rend(); ++undo) {
            switch (undo->kind) {
                case Undo::appended: {
                    _slots.pop_back();
                    const auto found = _positions.find(undo->key);
                    found->second.removeLast();
                    if (found->second.isEmpty()) _positions.erase(found);
                    break;
                }
                case Undo::removed:
                    for (qsizetype i = 0; i < undo->positions.size(); ++i)
                        _slots[undo->positions[i]].value = std::move(undo->values[std::size_t(i)]);
                    _positions[undo->key] = std::move(undo->positions);
                    break;
                case Undo::replaced:
                    _slots[undo->position].value = std::move(undo->values.front());
                    break;
            }
        }
        _journal.clear();
        _journaling = false;
    }

    std::vector<T> values() const {
        std::vector<T> kept;
        kept.reserve(_slots.size());
        for (const auto& slot : _slots)
            if (slot.value) kept.push_back(*slot.value);
        return kept;
    }

    // The records, moved out: the list is spent afterwards.
    std::vector<T> takeValues() {
        std::vector<T> kept;
        kept.reserve(_slots.size());
        for (auto& slot : _slots)
            if (slot.value) kept.push_back(std::move(*slot.value));
        _slots.clear();
        _positions.clear();
        return kept;
    }

    std::vector<std::pair<Key, T>> entries() const {
        std::vector<std::pair<Key, T>> kept;
        for (const auto& slot : _slots)
            if (slot.value) kept.emplace_back(slot.key, *slot.value);
        return kept;
    }

private:
    struct Slot {
        Key key;
        std::optional<T> value;  // none once removed
    };
    struct Undo {
        enum Kind { appended, removed, replaced } kind;
        Key key{};
        qsizetype position = 0;
        QVarLengthArray<qsizetype, 1> positions{};
        // The records removed, at positions; the record replaced at position.
        std::vector<T> values{};
    };

    void _replace(qsizetype position, T value) {
        std::optional<T>& slot = _slots[std::size_t(position)].value;
        if (_journaling) {
            Undo undo{.kind = Undo::replaced, .position = position};
            undo.values.push_back(std::move(*slot));
            _journal.push_back(std::move(undo));
        }
        slot = std::move(value);
    }

    std::vector<Slot> _slots;
    std::unordered_map<Key, QVarLengthArray<qsizetype, 1>, FoldKeyHash> _positions;
    bool _journaling = false;
    std::vector<Undo> _journal;
};

}  // namespace kelvaro
