/*
 * Builds the keyboard and keypad graphs from rows of key tokens. buildGraph places the keys on an
 * integer grid and passes each character's neighbour tokens, in direction order, to
 * AdjacencyGraph::set. That method keeps the full list in a map and, where it fits, a flat record
 * for characters below U+0100. GRAPHS builds the collection once, and graphNamed hands out
 * pointers into it.
 */
#include "zxcvbn/adjacency_graphs.h"

#include <map>
#include <utility>

namespace kelvaro::zxcvbn {

namespace {

// The column is the x of the row's first key. A token holds all characters of one key, such as
// "1!".
struct Row {
    int column;
    std::vector<const char16_t*> keys;
};
using Layout = std::vector<Row>;
using Position = std::pair<int, int>;  // (x, y)

// Slanted keyboard rows: each row sits half a key to the right of the one above.
const std::vector<Position> keyboardDirections{{-1, 0}, {0, -1}, {1, -1}, {1, 0}, {0, 1}, {-1, 1}};
// Aligned keypad rows.
const std::vector<Position> keypadDirections{{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};

// Looks up each key's neighbours by adding the direction offsets to its position. In qwerty, "gG"
// stands at (5, 2), so its list is "fF", "tT", "yY", "hH", "bB", "vV": left, the two above, right,
// the two below.
AdjacencyGraph buildGraph(const Layout& layout, const std::vector<Position>& directions) {
    std::map<Position, QString> keys;
    for (int y = 0; y < int(layout.size()); ++y) {
        int x = layout[y].column;
        for (const char16_t* token : layout[y].keys) keys[{x++, y}] = QString::fromUtf16(token);
    }
    AdjacencyGraph graph;
    for (const auto& [position, token] : keys) {
        std::vector<QString> neighbours;
        for (auto [dx, dy] : directions) {
            auto found = keys.find({position.first + dx, position.second + dy});
            // An empty entry keeps the place of a direction without a key, so an index in the list
            // always means the same direction.
            neighbours.push_back(found == keys.end() ? QString() : found->second);
        }
        // Each character of the key gets the same list, so "g" and "G" have equal neighbours.
        for (QChar c : token) graph.set(c.unicode(), neighbours);
    }
    return graph;
}

// Fixes shared by both AZERTY graphs: "/" reads its left key in the other order.
void fixAzertySlash(AdjacencyGraph& graph) {
    // Changes a copy, so ":" keeps ";." as its left key. The dereference needs a graph that has
    // ":", as both AZERTY layouts do.
    std::vector<QString> slash = *graph.neighbours(u':');
    slash[0] = QStringLiteral(".;");
    graph.set(u'/', std::move(slash));
}

// Sized by keyboardDirections, so the list keeps one entry per direction; index 0 is the left one.
std::vector<QString> onlyLeft(const QString& token) {
    std::vector<QString> list(keyboardDirections.size());
    list[0] = token;
    return list;
}

AdjacencyGraph azertyMac() {
    AdjacencyGraph graph = buildGraph(
        {
            {0, {u"@#", u"&1", u"é2", u"\"3", u"'4", u"(5", u"§6", u"è7", u"!8", u"ç9", u"à0", u")°", u"-_"}},
            {1, {u"aA", u"zZ", u"eE", u"rR", u"tT", u"yY", u"uU", u"iI", u"oO", u"pP", u"^¨", u"$*"}},
            {1, {u"qQ", u"sS", u"dD", u"fF", u"gG", u"hH", u"jJ", u"kK", u"lL", u"mM", u"ù%", u"`£"}},
            {0, {u"<>", u"wW", u"xX", u"cC", u"vV", u"bB", u"nN", u",?", u";.", u":/", u"=+"}},
        },
        keyboardDirections);
    // Replaces the list from buildGraph, where "&1" stood at index 3, so it has to come after the
    // build.
    graph.set(u'@', onlyLeft(QStringLiteral("&1")));
    graph.set(u'#', onlyLeft(QStringLiteral("&1")));
    fixAzertySlash(graph);
    return graph;
}

AdjacencyGraph azertyPC() {
    AdjacencyGraph graph = buildGraph(
        {
            {0, {u"²", u"&1", u"é2", u"\"3", u"'4", u"(5", u"-6", u"è7", u"_8", u"ç9", u"à0", u")°", u"=+"}},
            {1, {u"aA", u"zZ", u"eE", u"rR", u"tT", u"yY", u"uU", u"iI", u"oO", u"pP", u"^¨", u"$£"}},
            {1, {u"qQ", u"sS", u"dD", u"fF", u"gG", u"hH", u"jJ", u"kK", u"lL", u"mM", u"ù%"}},
            {0, {u"<>", u"wW", u"xX", u"cC", u"vV", u"bB", u"nN", u",?", u";.", u":/", u"!§"}},
        },
        keyboardDirections);
    graph.set(u'²', onlyLeft(QStringLiteral("&1")));
    fixAzertySlash(graph);
    return graph;
}

// The lower rows start at column 1, which puts "qQ" at (1, 1) with "1!" and "2@" as its two upper
// neighbours.
AdjacencyGraph qwerty() {
    return buildGraph(
        {
            {0, {u"`~", u"1!", u"2@", u"3#", u"4$", u"5%", u"6^", u"7&", u"8*", u"9(", u"0)", u"-_", u"=+"}},
            {1, {u"qQ", u"wW", u"eE", u"rR", u"tT", u"yY", u"uU", u"iI", u"oO", u"pP", u"[{", u"]}", u"\\|"}},
            {1, {u"aA", u"sS", u"dD", u"fF", u"gG", u"hH", u"jJ", u"kK", u"lL", u";:", u"'\""}},
            {1, {u"zZ", u"xX", u"cC", u"vV", u"bB", u"nN", u"mM", u",<", u".>", u"/?"}},
        },
        keyboardDirections);
}

AdjacencyGraph dvorak() {
    return buildGraph(
        {
            {0, {u"`~", u"1!", u"2@", u"3#", u"4$", u"5%", u"6^", u"7&", u"8*", u"9(", u"0)", u"[{", u"]}"}},
            {1, {u"'\"", u",<", u".>", u"pP", u"yY", u"fF", u"gG", u"cC", u"rR", u"lL", u"/?", u"=+", u"\\|"}},
            {1, {u"aA", u"oO", u"eE", u"uU", u"iI", u"dD", u"hH", u"tT", u"nN", u"sS", u"-_"}},
            {1, {u";:", u"qQ", u"jJ", u"kK", u"xX", u"bB", u"mM", u"wW", u"vV", u"zZ"}},
        },
        keyboardDirections);
}

// Uses the eight aligned directions: "5" at (1, 2) gets 4, 7, 8, 9, 6, 3, 2, 1.
AdjacencyGraph keypad() {
    return buildGraph(
        {
            {1, {u"/", u"*", u"-"}},
            {0, {u"7", u"8", u"9", u"+"}},
            {0, {u"4", u"5", u"6"}},
            {0, {u"1", u"2", u"3"}},
            {1, {u"0", u"."}},
        },
        keypadDirections);
}

AdjacencyGraph macKeypad() {
    return buildGraph(
        {
            {1, {u"=", u"/", u"*"}},
            {0, {u"7", u"8", u"9", u"-"}},
            {0, {u"4", u"5", u"6", u"+"}},
            {0, {u"1", u"2", u"3"}},
            {1, {u"0", u"."}},
        },
        keypadDirections);
}

}  // namespace

// A repeated call for a key replaces its list and appends a new flat record, to which the index
// then points. Appending can move the records, so a pointer from packed() must not be kept across
// a call.
void AdjacencyGraph::set(char16_t key, std::vector<QString> neighbours) {
    if (key < _latin1.size()) {
        PackedKey packed{int(neighbours.size()), {}, {}, {}, {}};
        // More directions than the arrays hold, or a token longer than two characters, rules out
        // the flat record.
        bool fits = neighbours.size() <= PackedKey::maxDirections;
        for (std::size_t d = 0; fits && d < neighbours.size(); ++d) {
            const QString& token = neighbours[d];
            fits = token.size() <= 2;
            if (!fits) break;
            packed.lengths[d] = std::uint8_t(token.size());
            packed.first[d] = token.isEmpty() ? 0 : token[0].unicode();
            packed.second[d] = token.size() < 2 ? 0 : token[1].unicode();
            // Sets the bit that mayNeighbour tests: "g" is 103, so it is bit 39 of word 1.
            for (QChar c : token)
                if (c.unicode() < 256) packed.near[c.unicode() >> 6] |= std::uint64_t(1) << (c.unicode() & 63);
        }
        if (fits) {
            // The size before the append is the index of the new record.
            _latin1[key] = std::int16_t(_packed.size());
            _packed.push_back(packed);
        } else {
            // Differs from absent, so lacks() stays false and callers fall back to neighbours().
            _latin1[key] = unpacked;
        }
    }
    _lists[key] = std::move(neighbours);
}

// Counts per character, not per physical key: the neighbours of "gG" count once for "g" and once
// for "G".
qsizetype AdjacencyGraph::neighbourCount() const {
    qsizetype count = 0;
    for (const auto& [key, list] : _lists)
        for (const QString& token : list) count += token.isEmpty() ? 0 : 1;
    return count;
}

const std::vector<NamedGraph>& GRAPHS() {
    // Initialized once, even with concurrent first calls, and unchanged afterwards, so pointers
    // from graphNamed stay valid. The builders read this file's direction tables, so another
    // global's initializer must not call this.
    static const std::vector<NamedGraph> graphs{
        {QStringLiteral("azertyMac"), azertyMac()}, {QStringLiteral("azertyPC"), azertyPC()},
        {QStringLiteral("qwerty"), qwerty()},       {QStringLiteral("dvorak"), dvorak()},
        {QStringLiteral("keypad"), keypad()},       {QStringLiteral("mac_keypad"), macKeypad()},
    };
    return graphs;
}

const AdjacencyGraph* graphNamed(const QString& name) {
    for (const NamedGraph& named : GRAPHS())
        if (named.name == name) return &named.graph;
    return nullptr;
}

// A graph without keys gives 0.0 instead of dividing by zero. The keypad has 76 entries over 15
// characters, about 5.07.
double calc_average_degree(const AdjacencyGraph& graph) {
    return graph.keyCount() == 0 ? 0.0 : double(graph.neighbourCount()) / double(graph.keyCount());
}

}  // namespace kelvaro::zxcvbn
