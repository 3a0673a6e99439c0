#include "business_logic/external_models/events/shared_event_texts.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kelvaro {

namespace {

// Up to eight bytes as one number.
std::uint64_t load(const char* p, std::size_t n) {
    if (n == 8) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}

// A plain, unseeded hash of a short id, eight bytes at a time: every element of a large log
// looks its folder up, so this is taken tens of thousands of times in one read.
std::uint64_t idHash(std::string_view bytes) {
    constexpr std::uint64_t k = 0x9E3779B97F4A7C15ULL;
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    std::uint64_t h = n * k;
    for (; n > 8; n -= 8, p += 8) h = std::rotl((h ^ load(p, 8)) * k, 29);
    h = (h ^ load(p, n)) * k;
    return h ^ (h >> 32);
}

}  // namespace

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

    const QString& find(std::string_view bytes) {
        const std::uint64_t hash = idHash(bytes);
        std::size_t mask = places.size() - 1;
        std::size_t i = hash & mask;
        for (; places[i] != 0; i = (i + 1) & mask) {
            const Entry& entry = entries[places[i] - 1];
            if (entry.hash == hash && entry.bytes.size() == bytes.size() &&
                std::memcmp(entry.bytes.data(), bytes.data(), bytes.size()) == 0)
                return entry.text;
        }
        entries.push_back({hash, std::string(bytes), QString::fromUtf8(bytes.data(), qsizetype(bytes.size()))});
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
    if (table == nullptr || utf8.size() > longest) return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    return table->find(utf8);
}

}  // namespace kelvaro
