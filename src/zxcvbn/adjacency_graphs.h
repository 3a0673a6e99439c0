#pragma once
// Keyboard and keypad adjacency graphs: each key character → the tokens of its
// neighbouring keys in a fixed order of directions ("" where no key stands).

#include <QString>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kelvaro::zxcvbn {

class AdjacencyGraph {
public:
    // The neighbour list of a key character, or null when the graph has no such key.
    const std::vector<QString>* neighbours(char16_t key) const {
        auto found = _lists.find(key);
        return found == _lists.end() ? nullptr : &found->second;
    }
    void set(char16_t key, std::vector<QString> neighbours);

    // The neighbour list of a key character below U+0100 whose tokens have at most two
    // characters, laid out flat for the walk matcher; null otherwise (use neighbours()).
    struct PackedKey {
        static constexpr int maxDirections = 8;
        int count;                          // directions
        std::uint8_t lengths[maxDirections];  // of each token, 0 for no key
        char16_t first[maxDirections];
        char16_t second[maxDirections];
        std::uint64_t near[4];  // bit c: some token holds the character c (below U+0100)

        // False when no token holds c, which most characters of a password are not.
        bool mayNeighbour(char16_t c) const { return c >= 256 || ((near[c >> 6] >> (c & 63)) & 1); }
    };
    const PackedKey* packed(char16_t key) const {
        return key < _latin1.size() && _latin1[key] >= 0 ? &_packed[std::size_t(_latin1[key])] : nullptr;
    }
    // True when the graph surely has no such key character.
    bool lacks(char16_t key) const { return key < _latin1.size() && _latin1[key] == absent; }

    // Number of key characters.
    qsizetype keyCount() const { return qsizetype(_lists.size()); }
    // Number of neighbour entries that are not empty, over every key character.
    qsizetype neighbourCount() const;

private:
    std::unordered_map<char16_t, std::vector<QString>> _lists;
    std::vector<PackedKey> _packed;
    static constexpr std::int16_t absent = -1, unpacked = -2;
    std::array<std::int16_t, 256> _latin1 = _noKeys();  // index in _packed, or absent, or unpacked
    static constexpr std::array<std::int16_t, 256> _noKeys() {
        std::array<std::int16_t, 256> none{};
        none.fill(absent);
        return none;
    }
};

struct NamedGraph {
    QString name;
    AdjacencyGraph graph;
};

// GRAPHS: azertyMac, azertyPC, qwerty, dvorak, keypad, mac_keypad — built at first use.
const std::vector<NamedGraph>& GRAPHS();
// The graph of that name among GRAPHS, or null.
const AdjacencyGraph* graphNamed(const QString& name);

// calc_average_degree: non-empty neighbour entries per key.
double calc_average_degree(const AdjacencyGraph& graph);

}  // namespace kelvaro::zxcvbn
