#pragma once
// The flat index of a fold: one table with linear probing, at most three quarters full, so that
// a log of tens of thousands of events costs no allocation per entry, to make or to free, and a
// vault's worth of entries no more room than it needs (the table lives as long as the vault
// is open). Entries are taken back in place (searches go on past them) and dropped when the
// table grows.
//
// An Entry has a `hash` member and says of itself whether it is free or live:
// `static bool isFree(const Entry&)`, `static bool isLive(const Entry&)`, and is marked taken
// back by `static void takeBack(Entry&)`. A value-initialised Entry is free.

#include <cstddef>
#include <utility>
#include <vector>

namespace kelvaro {

template <class Entry>
class ProbeTable {
public:
    // The first live entry with that hash that `matches`, else none.
    template <class Match>
    Entry* find(std::size_t hash, Match&& matches) {
        return const_cast<Entry*>(std::as_const(*this).find(hash, std::forward<Match>(matches)));
    }
    template <class Match>
    const Entry* find(std::size_t hash, Match&& matches) const {
        if (_entries.empty()) return nullptr;
        const std::size_t mask = _entries.size() - 1;
        for (std::size_t i = hash & mask; !Entry::isFree(_entries[i]); i = (i + 1) & mask) {
            const Entry& entry = _entries[i];
            if (entry.hash == hash && Entry::isLive(entry) && matches(entry)) return &entry;
        }
        return nullptr;
    }

    void insert(const Entry& entry) {
        if (4 * (_used + 1) > 3 * _entries.size()) {
            // Room for twice the live entries: a table that only grows doubles, and ends between
            // three eighths and three quarters full.
            std::size_t size = 64;
            while (size < 2 * (_live + 1)) size *= 2;
            std::vector<Entry> old(size);
            old.swap(_entries);
            _used = _live = 0;
            for (const Entry& kept : old)
                if (Entry::isLive(kept)) insert(kept);
        }
        const std::size_t mask = _entries.size() - 1;
        std::size_t i = entry.hash & mask;
        while (!Entry::isFree(_entries[i])) i = (i + 1) & mask;
        _entries[i] = entry;
        ++_used;
        ++_live;
    }

    // Room for that many entries, in an empty table, without growing on the way.
    void reserve(std::size_t count) {
        if (_used != 0) return;
        std::size_t size = 64;
        while (4 * count > 3 * size) size *= 2;
        if (size > _entries.size()) _entries = std::vector<Entry>(size);
    }

    // An entry found in this table.
    void takeBack(Entry& entry) {
        Entry::takeBack(entry);
        --_live;
    }

    void clear() {
        _entries.clear();
        _used = _live = 0;
    }

private:
    std::vector<Entry> _entries;
    // Live entries, and those plus the ones taken back.
    std::size_t _live = 0, _used = 0;
};

}  // namespace kelvaro
