#pragma once
// Keyboard and keypad adjacency graphs: each key character → the tokens of its
// neighbouring keys in a fixed order of directions ("" where no key stands).

#include <QString>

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
    void set(char16_t key, std::vector<QString> neighbours) { _lists[key] = std::move(neighbours); }

    // Number of key characters.
    qsizetype keyCount() const { return qsizetype(_lists.size()); }
    // Number of neighbour entries that are not empty, over every key character.
    qsizetype neighbourCount() const;

private:
    std::unordered_map<char16_t, std::vector<QString>> _lists;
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
