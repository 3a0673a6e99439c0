#pragma once
// A plain, unseeded hash of short texts such as element ids, eight bytes at a time, for the
// tables that readers and folds of long logs fill and search once or more per event, where a
// keyed hash or a general one costs more than the rest of the lookup.

#include <QString>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kelvaro::id_hash {

// Up to eight bytes as one number.
inline std::uint64_t load(const char* p, std::size_t n) {
    std::uint64_t v = 0;
    if (n == 8) {
        std::memcpy(&v, p, 8);
        return v;
    }
    for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}

inline std::uint64_t ofBytes(const char* p, std::size_t n) {
    constexpr std::uint64_t k = 0x9E3779B97F4A7C15ULL;
    std::uint64_t h = n * k;
    for (; n > 8; n -= 8, p += 8) h = std::rotl((h ^ load(p, 8)) * k, 29);
    h = (h ^ load(p, n)) * k;
    return h ^ (h >> 32);
}

inline std::uint64_t of(std::string_view bytes) {
    return ofBytes(bytes.data(), bytes.size());
}

// Of the UTF-16 units of a text.
inline std::uint64_t of(const QString& text) {
    return ofBytes(reinterpret_cast<const char*>(text.constData()), std::size_t(text.size()) * 2);
}

}  // namespace kelvaro::id_hash
