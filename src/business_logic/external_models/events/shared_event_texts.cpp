/*
 * Gives equal short texts one shared QString for as long as a scope object lives on the thread.
 * The constructor makes its table the thread's current one and remembers the one before; the
 * destructor puts that back. Scopes must therefore end on the thread that made them, in the
 * reverse order of their making.
 */
#include "business_logic/external_models/events/shared_event_texts.h"

#include "business_logic/external_models/events/id_hash.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kelvaro {

// Open addressing over the entries, at most half full.
struct SharedEventTexts::Table {
    struct Entry {
        std::uint64_t hash;
        std::string bytes;
        QString text;
    };
    std::vector<Entry> entries;
    // Index + 1 of an entry, 0 for a free slot.
    std::vector<std::uint32_t> places = std::vector<std::uint32_t>(64, 0);

    // The reference holds only until the next call, which may move the entries; folderReference()
    // copies it at once. The mask works because the number of places is a power of two, and the
    // probe ends because free places always remain.
    const QString& find(std::string_view bytes) {
        const std::uint64_t hash = id_hash::of(bytes);
        std::size_t mask = places.size() - 1;
        std::size_t i = hash & mask;
        for (; places[i] != 0; i = (i + 1) & mask) {
            const Entry& entry = entries[places[i] - 1];
            if (entry.hash == hash && entry.bytes.size() == bytes.size() &&
                std::memcmp(entry.bytes.data(), bytes.data(), bytes.size()) == 0)
                return entry.text;
        }
        entries.push_back({hash, std::string(bytes), QString::fromUtf8(bytes.data(), qsizetype(bytes.size()))});
        // The 33rd entry makes 66 > 64, so the places double to 128. They are refilled from the
        // stored hashes, the new entry included.
        if (2 * entries.size() > places.size()) {
            places.assign(2 * places.size(), 0);
            mask = places.size() - 1;
            for (std::size_t e = 0; e < entries.size(); ++e) {
                std::size_t j = entries[e].hash & mask;
                while (places[j] != 0) j = (j + 1) & mask;
                places[j] = std::uint32_t(e + 1);
            }
        } else {
            places[i] = std::uint32_t(entries.size());
        }
        return entries.back().text;
    }
};

SharedEventTexts::Table*& SharedEventTexts::_current() {
    thread_local Table* current = nullptr;
    return current;
}

SharedEventTexts::SharedEventTexts() : _table(std::make_unique<Table>()), _outer(_current()) {
    _current() = _table.get();
}

SharedEventTexts::~SharedEventTexts() {
    _current() = _outer;
}

QString SharedEventTexts::folderReference(std::string_view utf8) {
    Table* table = _current();
    // Folder ids are short; anything long is no id worth keeping.
    constexpr std::size_t longest = 64;
    // Without a scope on this thread, or above 64 bytes, the text is made afresh and not kept.
    if (table == nullptr || utf8.size() > longest) return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    return table->find(utf8);
}

}  // namespace kelvaro
