/*
 * Embeds the generated word blob in the binary and opens a trie over it without copying the nodes
 * or hits. The constructor checks the layout, points into the blob, then tabulates the first steps
 * of a walk. Lookups follow one child per character and read the hits at the node they reach.
 */
#include "zxcvbn/word_trie.h"

// Changes whenever the blob does: a compiler cache sees a new source.
#include "word_trie_digest.h"

#include <cstring>
#include <stdexcept>

// The blob written by the generator at build time, embedded as read-only data.
#if defined(_WIN32)
#define KELVARO_RODATA_SECTION ".section .rdata,\"dr\"\n"
#else
#define KELVARO_RODATA_SECTION ".section .rodata\n"
#endif
// The alignment satisfies the constructor's check, and .previous returns the assembler to the
// section it was in, so that what follows does not land in read-only data.
__asm__(KELVARO_RODATA_SECTION
        ".balign 64\n"
        "kelvaroWordTrieBlob:\n"
        ".incbin \"" KELVARO_WORD_TRIE_BLOB "\"\n"
        "kelvaroWordTrieBlobEnd:\n"
        ".previous\n");
extern "C" const unsigned char kelvaroWordTrieBlob[] __asm__("kelvaroWordTrieBlob");
extern "C" const unsigned char kelvaroWordTrieBlobEnd[] __asm__("kelvaroWordTrieBlobEnd");

namespace kelvaro::zxcvbn {

namespace {
[[maybe_unused]] constexpr const char* blobDigest = KELVARO_WORD_TRIE_DIGEST;
}

// The trie keeps pointers into the blob, which must therefore outlive it.
WordTrie::WordTrie(std::span<const unsigned char> blob) {
    if (blob.size() < sizeof(WordTrieHeader) ||
        reinterpret_cast<std::uintptr_t>(blob.data()) % alignof(WordTrieNode) != 0)
        throw std::runtime_error("word trie: truncated or misaligned");
    _header = reinterpret_cast<const WordTrieHeader*>(blob.data());
    // An empty trie is refused because the root is read below, and more than 8 dictionaries would
    // overrun the header's arrays. The size must match the counts exactly.
    if (std::memcmp(_header->magic, wordTrieMagic, sizeof wordTrieMagic) != 0 || _header->nodeCount == 0 ||
        _header->dictionaryCount > WordTrieHeader::maxDictionaries ||
        blob.size() != sizeof(WordTrieHeader) + std::size_t(_header->nodeCount) * sizeof(WordTrieNode) +
                           std::size_t(_header->hitCount) * sizeof(std::uint32_t))
        throw std::runtime_error("word trie: unknown layout");
    _nodes = reinterpret_cast<const WordTrieNode*>(blob.data() + sizeof(WordTrieHeader));
    _hits = reinterpret_cast<const std::uint32_t*>(_nodes + _header->nodeCount);
    const WordTrieNode top = _nodes[root];
    _denseFirst = top.firstChild();
    _denseRows = top.childCount();
    // One row of 64 codes per child of the root, plus one for the root: 30 children give 31 * 64 =
    // 1984 entries, the root's starting at 30 * 64 = 1920.
    _dense.assign(std::size_t(_denseRows + 1) << codeBits, none);
    for (std::uint32_t code = 0; code < (1u << codeBits); ++code) {
        // Filled through _search, which reads the nodes alone; child() would read the table being
        // built.
        _dense[std::size_t(_denseRows) << codeBits | code] = _search(root, code);
        for (std::uint32_t row = 0; row < _denseRows; ++row)
            _dense[std::size_t(row) << codeBits | code] = _search(std::int32_t(_denseFirst + row), code);
    }
}

const WordTrie& WordTrie::shipped() {
    static const WordTrie trie(
        std::span<const unsigned char>(kelvaroWordTrieBlob, std::size_t(kelvaroWordTrieBlobEnd - kelvaroWordTrieBlob)));
    return trie;
}

// A word that leaves the trie, or ends on a node without a hit for this dictionary, gives 0. A hit
// of 0x02000005 means rank 5 in dictionary 2.
int WordTrie::rank(int dictionary, std::u16string_view word) const {
    std::int32_t node = root;
    for (char16_t c : word)
        if ((node = child(node, c)) == none) return 0;
    for (std::uint32_t hit : hits(node))
        if (dictionaryOf(hit) == dictionary) return rankOf(hit);
    return 0;
}

}  // namespace kelvaro::zxcvbn
