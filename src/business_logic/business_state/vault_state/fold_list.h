#pragma once
// The working list of a fold: records in fold order with an index by key, so that each
// event of a long log finds the records it changes without scanning the list (the records of
// one key are chained from the first to the last). Removed records leave an empty slot until
// the list is taken, which keeps the order of the others.
// While a journal is open, each change records how to undo it, so that a fold kept from one
// rebuild to the next can take back what it folded last over the part it keeps.

#include "business_logic/business_state/vault_state/probe_table.h"
#include "business_logic/external_models/events/id_hash.h"

#include <QString>
#include <QVarLengthArray>

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvaro {

// Element ids are short texts looked up once per event of a long log: a plain, unseeded hash
// of their UTF-16 code units is enough and much cheaper than a keyed one.
struct FoldKeyHash {
    std::size_t operator()(const QString& key) const noexcept { return id_hash::of(key); }
    std::size_t operator()(std::int64_t key) const noexcept { return std::hash<std::int64_t>{}(key); }
};

template <class Key, class T>
class FoldList {
public:
    void append(const Key& key, T value) {
        const std::size_t hash = FoldKeyHash{}(key);
        _append(key, hash, std::move(value), _find(key, hash));
    }

    // Every record with that key.
    void removeAll(const Key& key) {
        if (Head* head = _find(key, FoldKeyHash{}(key))) _removeAll(*head, key);
    }

    // removeAll then append, with one lookup of the key.
    void replaceAll(const Key& key, T value) {
        const std::size_t hash = FoldKeyHash{}(key);
        if (Head* head = _find(key, hash)) _removeAll(*head, key);
        _append(key, hash, std::move(value), nullptr);
    }

    // Replaces every record with that key, in place, by update(record).
    template <class F>
    void updateAll(const Key& key, F&& update) {
        const Head* head = _find(key, FoldKeyHash{}(key));
        if (head == nullptr) return;
        for (Position position = head->first; position != kNone; position = _slots[std::size_t(position)].next)
            _replace(position, update(std::as_const(_slots[std::size_t(position)].value)));
    }

    // The records of key take newKey, which no record has, where they stand; each one becomes
    // update(record).
    template <class F>
    void rekeyAll(const Key& key, const Key& newKey, F&& update) {
        Head* head = _find(key, FoldKeyHash{}(key));
        if (head == nullptr) return;
        const Position first = head->first, last = head->last;
        _heads.takeBack(*head);
        for (Position position = first; position != kNone; position = _slots[std::size_t(position)].next) {
            _replace(position, update(std::as_const(_slots[std::size_t(position)].value)));
            _slots[std::size_t(position)].key = newKey;
        }
        _heads.insert({FoldKeyHash{}(newKey), first, last});
        if (_journaling) _journal.push_back({.kind = Undo::rekeyed, .key = key, .position = first, .newKey = newKey});
    }

    // Replaces each record, in place, by update(record) when that gives one.
    template <class F>
    void updateEach(F&& update) {
        for (std::size_t i = 0; i < _slots.size(); ++i) {
            if (!_slots[i].live) continue;
            if (auto changed = update(std::as_const(_slots[i].value))) _replace(Position(i), std::move(*changed));
        }
    }

    bool contains(const Key& key) const { return _find(key, FoldKeyHash{}(key)) != nullptr; }
    const T* first(const Key& key) const {
        const Head* head = _find(key, FoldKeyHash{}(key));
        return head == nullptr ? nullptr : &_slots[std::size_t(head->first)].value;
    }

    // As a map: a present key keeps its place and takes the new value.
    void assign(const Key& key, T value) {
        const Head* head = _find(key, FoldKeyHash{}(key));
        if (head == nullptr) return append(key, std::move(value));
        for (Position position = head->first; position != kNone; position = _slots[std::size_t(position)].next)
            _replace(position, value);
    }

    // Room for that many records with distinct keys, made at once.
    void reserve(std::size_t count) {
        _slots.reserve(count);
        _heads.reserve(count);
    }

    // Changes from now on are recorded.
    void openJournal() { _journaling = true; }
    // Undoes the changes recorded, latest first, and closes the journal.
    void rollBack() {
        for (auto undo = _journal.rbegin(); undo != _journal.rend(); ++undo) {
            switch (undo->kind) {
                case Undo::appended: {
                    const auto position = static_cast<Position>(_slots.size() - 1);
                    Head* head = _find(undo->key, FoldKeyHash{}(undo->key));
                    if (head->first == position) {
                        _heads.takeBack(*head);
                    } else {
                        Position before = head->first;
                        while (_slots[std::size_t(before)].next != position) before = _slots[std::size_t(before)].next;
                        _slots[std::size_t(before)].next = kNone;
                        head->last = before;
                    }
                    _slots.pop_back();
                    break;
                }
                case Undo::removed:
                    for (Position i = 0; i < undo->positions.size(); ++i) {
                        Slot& slot = _slots[std::size_t(undo->positions[i])];
                        slot.value = std::move(undo->values[std::size_t(i)]);
                        slot.live = true;
                    }
                    _heads.insert({FoldKeyHash{}(undo->key), undo->positions.front(), undo->positions.back()});
                    break;
                case Undo::replaced:
                    _slots[std::size_t(undo->position)].value = std::move(undo->values.front());
                    break;
                case Undo::rekeyed: {
                    Head* head = _find(undo->newKey, FoldKeyHash{}(undo->newKey));
                    const Position last = head->last;
                    _heads.takeBack(*head);
                    for (Position position = undo->position; position != kNone;
                         position = _slots[std::size_t(position)].next)
                        _slots[std::size_t(position)].key = undo->key;
                    _heads.insert({FoldKeyHash{}(undo->key), undo->position, last});
                    break;
                }
            }
        }
        _journal.clear();
        _journaling = false;
    }

    std::vector<T> values() const {
        std::vector<T> kept;
        kept.reserve(_slots.size());
        for (const auto& slot : _slots)
            if (slot.live) kept.push_back(slot.value);
        return kept;
    }

    // The records, moved out: the list is spent afterwards.
    std::vector<T> takeValues() {
        std::vector<T> kept;
        kept.reserve(_slots.size());
        for (auto& slot : _slots)
            if (slot.live) kept.push_back(std::move(slot.value));
        _slots.clear();
        _heads.clear();
        return kept;
    }

    std::vector<std::pair<Key, T>> entries() const {
        std::vector<std::pair<Key, T>> kept;
        for (const auto& slot : _slots)
            if (slot.live) kept.emplace_back(slot.key, slot.value);
        return kept;
    }

private:
    // Positions in the list, small enough to keep a head in two words; a head's first position
    // may also tell a free or taken-back head.
    using Position = std::int32_t;
    static constexpr Position kNone = -1;
    static constexpr Position kFree = -1;
    static constexpr Position kTakenBack = -2;

    struct Slot {
        Key key;
        // A removed record gives its value back and is no longer live: a flag beside the
        // position rather than an optional value, which would take a word more in every record.
        T value{};
        Position next = kNone;  // the next record with that key
        bool live = true;
    };
    // The records of one key: a chain through the slots, from the first to the last.
    struct Head {
        std::size_t hash = 0;
        Position first = kFree;
        Position last = kNone;
        static bool isFree(const Head& head) { return head.first == kFree; }
        static bool isLive(const Head& head) { return head.first >= 0; }
        static void takeBack(Head& head) { head.first = kTakenBack; }
    };
    struct Undo {
        enum Kind { appended, removed, replaced, rekeyed } kind;
        Key key{};
        Position position = 0;
        QVarLengthArray<Position, 1> positions{};
        // The records removed, at positions; the record replaced at position.
        std::vector<T> values{};
        // The key that the records from position on took.
        Key newKey{};
    };

    // The key's head, none when no record has that key.
    Head* _find(const Key& key, std::size_t hash) {
        return _heads.find(hash, [&](const Head& head) { return _slots[std::size_t(head.first)].key == key; });
    }
    const Head* _find(const Key& key, std::size_t hash) const {
        return _heads.find(hash, [&](const Head& head) { return _slots[std::size_t(head.first)].key == key; });
    }

    // After the records of the key's head, or as the first of a new head when none.
    void _append(const Key& key, std::size_t hash, T value, Head* head) {
        const auto position = static_cast<Position>(_slots.size());
        _slots.push_back({key, std::move(value)});
        if (head != nullptr) {
            _slots[std::size_t(head->last)].next = position;
            head->last = position;
        } else {
            _heads.insert({hash, position, position});
        }
        if (_journaling) _journal.push_back({.kind = Undo::appended, .key = key});
    }

    void _removeAll(Head& head, const Key& key) {
        if (_journaling) {
            Undo undo{.kind = Undo::removed, .key = key};
            for (Position position = head.first; position != kNone; position = _slots[std::size_t(position)].next) {
                undo.positions.append(position);
                undo.values.push_back(std::move(_slots[std::size_t(position)].value));
            }
            _journal.push_back(std::move(undo));
        }
        // The records keep their links: a rollback puts the same chain back.
        for (Position position = head.first; position != kNone; position = _slots[std::size_t(position)].next) {
            Slot& slot = _slots[std::size_t(position)];
            slot.value = T{};
            slot.live = false;
        }
        _heads.takeBack(head);
    }

    void _replace(Position position, T value) {
        T& slot = _slots[std::size_t(position)].value;
        if (_journaling) {
            Undo undo{.kind = Undo::replaced, .position = position};
            undo.values.push_back(std::move(slot));
            _journal.push_back(std::move(undo));
        }
        slot = std::move(value);
    }

    std::vector<Slot> _slots;
    ProbeTable<Head> _heads;
    bool _journaling = false;
    std::vector<Undo> _journal;
};

}  // namespace kelvaro
