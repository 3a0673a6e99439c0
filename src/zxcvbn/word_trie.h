#pragma once
// The shipped word lists as one trie, generated at build time (tools/zxcvbn_data/
// word_trie_generator.cpp) and embedded in the library: the first evaluation reads it in
// place, with no parsing and no allocation. Children of a node are found through a bit
// set over the lists' alphabet (at most 64 characters, all below U+0100), so one step of
// a walk is one read.

#include <cstdint>
#include <span>
#include <string_view>

namespace kelvaro::zxcvbn {

struct WordTrieNode {
    std::uint64_t children;   // bit k: a child for the character of code k
    std::uint32_t firstChild; // children are stored together, in code order
    std::uint32_t hits;       // first hit << 3 | hit count (0 when no word ends here)
};
static_assert(sizeof(WordTrieNode) == 16);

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
        const std::uint8_t code = _header->codes[c];
        if (code == WordTrieHeader::noCode) return none;
        const WordTrieNode& from = _nodes[node];
        const std::uint64_t bit = std::uint64_t(1) << code;
        if (!(from.children & bit)) return none;
        return std::int32_t(from.firstChild + _bitCount(from.children & (bit - 1)));
    }
    void prefetch(std::int32_t node) const { __builtin_prefetch(&_nodes[node]); }
    bool hasChildren(std::int32_t node) const { return _nodes[node].children != 0; }
    // The dictionaries whose word ends at the node, in dictionary order.
    std::span<const std::uint32_t> hits(std::int32_t node) const {
        const std::uint32_t hits = _nodes[node].hits;
        return {_hits + (hits >> 3), hits & 7};
    }
    static int dictionaryOf(std::uint32_t hit) { return int(hit >> 24); }
    static int rankOf(std::uint32_t hit) { return int(hit & 0xFFFFFF); }

    int dictionaryCount() const { return int(_header->dictionaryCount); }
    int size(int dictionary) const { return int(_header->sizes[dictionary]); }
    int maxLength(int dictionary) const { return int(_header->maxLengths[dictionary]); }
    // The rank of a word in one dictionary, 0 when absent.
    int rank(int dictionary, std::u16string_view word) const;

private:
    // Written out: without a target that has the instruction, the builtin is a library call.
    static constexpr std::uint32_t _bitCount(std::uint64_t x) {
        x = x - ((x >> 1) & 0x5555555555555555ULL);
        x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
        x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
        return std::uint32_t((x * 0x0101010101010101ULL) >> 56);
    }

    const WordTrieHeader* _header;
    const WordTrieNode* _nodes;
    const std::uint32_t* _hits;
};

}  // namespace kelvaro::zxcvbn
