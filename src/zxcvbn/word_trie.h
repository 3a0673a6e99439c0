#pragma once
// The shipped word lists as one trie, generated at build time (tools/zxcvbn_data/
// word_trie_generator.cpp) and embedded in the library: the first evaluation reads it in
// place, with no parsing and no allocation. A node is eight bytes and the children of a node
// stand together in the order of their characters (an alphabet of at most 64 characters,
// all below U+0100): a step of a walk reads one small block, which also holds what the
// next step needs of the child, and the whole trie is small enough to stay mostly cached.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kelvaro::zxcvbn {

// code (6 bits) | child count (7) | first child (20) | first hit (18) | hit count (3)
struct WordTrieNode {
    static constexpr int codeBits = 6, countBits = 7, childBits = 20, hitBits = 18, hitCountBits = 3;
    std::uint64_t bits;

    static constexpr WordTrieNode make(std::uint64_t code, std::uint64_t childCount, std::uint64_t firstChild,
                                       std::uint64_t firstHit, std::uint64_t hitCount) {
        return {code | childCount << codeBits | firstChild << (codeBits + countBits) |
                firstHit << (codeBits + countBits + childBits) |
                hitCount << (codeBits + countBits + childBits + hitBits)};
    }
    constexpr std::uint32_t code() const { return std::uint32_t(bits & ((1u << codeBits) - 1)); }
    constexpr std::uint32_t childCount() const { return std::uint32_t(bits >> codeBits & ((1u << countBits) - 1)); }
    constexpr std::uint32_t firstChild() const {
        return std::uint32_t(bits >> (codeBits + countBits) & ((1u << childBits) - 1));
    }
    constexpr std::uint32_t firstHit() const {
        return std::uint32_t(bits >> (codeBits + countBits + childBits) & ((1u << hitBits) - 1));
    }
    constexpr std::uint32_t hitCount() const {
        return std::uint32_t(bits >> (codeBits + countBits + childBits + hitBits) & ((1u << hitCountBits) - 1));
    }
};
static_assert(sizeof(WordTrieNode) == 8);

// The layout written by the generator and read in place.
struct WordTrieHeader {
    static constexpr int maxDictionaries = 8;
    static constexpr std::uint8_t noCode = 0xFF;
    char magic[8];
    std::uint32_t nodeCount;
    std::uint32_t hitCount;
    std::uint32_t dictionaryCount;
    std::uint32_t reserved;
    std::uint32_t sizes[maxDictionaries];       // words per dictionary
    std::uint32_t maxLengths[maxDictionaries];  // longest word per dictionary
    std::uint8_t codes[256];                    // character → code, noCode outside the alphabet
    // Then nodeCount nodes (the root first), then hitCount hits.
};
static_assert(sizeof(WordTrieHeader) % alignof(WordTrieNode) == 0);

inline constexpr char wordTrieMagic[8] = {'K', 'V', 'T', 'R', 'I', 'E', '1', '\0'};

// A hit: one dictionary holding the word of a node, with the word's rank there.
constexpr std::uint32_t wordTrieHit(std::uint32_t dictionary, std::uint32_t rank) {
    return dictionary << 24 | rank;
}

class WordTrie {
public:
    static constexpr std::int32_t none = -1;

    // The trie of the shipped lists.
    static const WordTrie& shipped();
    // Over a blob laid out as above; throws std::runtime_error when it is not.
    explicit WordTrie(std::span<const unsigned char> blob);

    static constexpr std::int32_t root = 0;
    // The node reached from `node` by one character, or none.
    std::int32_t child(std::int32_t node, char16_t c) const {
        if (c >= 256) return none;
        const std::uint32_t code = _header->codes[c];
        if (code == WordTrieHeader::noCode) return none;
        // Every walk starts with the root and its children, the nodes with the most children:
        // their steps are read from a table.
        const std::uint32_t row = std::uint32_t(node) - _denseFirst;
        if (row < _denseRows) return _dense[row << codeBits | code];
        if (node == root) return _dense[std::size_t(_denseRows) << codeBits | code];
        return _search(node, code);
    }
    // Asks for the block of the node's children ahead of the next step.
    void prefetch(std::int32_t node) const { __builtin_prefetch(&_nodes[_nodes[node].firstChild()]); }
    bool hasChildren(std::int32_t node) const { return _nodes[node].childCount() != 0; }
    // The dictionaries whose word ends at the node, in dictionary order.
    std::span<const std::uint32_t> hits(std::int32_t node) const {
        const WordTrieNode at = _nodes[node];
        return {_hits + at.firstHit(), at.hitCount()};
    }
    static int dictionaryOf(std::uint32_t hit) { return int(hit >> 24); }
    static int rankOf(std::uint32_t hit) { return int(hit & 0xFFFFFF); }

    int dictionaryCount() const { return int(_header->dictionaryCount); }
    int size(int dictionary) const { return int(_header->sizes[dictionary]); }
    int maxLength(int dictionary) const { return int(_header->maxLengths[dictionary]); }
    // The rank of a word in one dictionary, 0 when absent.
    int rank(int dictionary, std::u16string_view word) const;

private:
    static constexpr int codeBits = WordTrieNode::codeBits;

    std::int32_t _search(std::int32_t node, std::uint32_t code) const {
        const WordTrieNode from = _nodes[node];
        std::uint32_t low = from.firstChild(), high = low + from.childCount();
        while (high - low > 8) {  // the few nodes with many children
            const std::uint32_t middle = low + (high - low) / 2;
            if (_nodes[middle].code() <= code)
                low = middle;
            else
                high = middle;
        }
        for (; low < high; ++low) {
            const std::uint32_t at = _nodes[low].code();
            if (at == code) return std::int32_t(low);
            if (at > code) break;
        }
        return none;
    }

    const WordTrieHeader* _header;
    // The root's children (rows 0 …), then the root (the last row): node by code.
    std::vector<std::int32_t> _dense;
    std::uint32_t _denseFirst = 0;
    std::uint32_t _denseRows = 0;
    const WordTrieNode* _nodes;
    const std::uint32_t* _hits;
};

}  // namespace kelvaro::zxcvbn
