// Build-time generator of the estimator's word trie (src/zxcvbn/word_trie.h) from the shipped
// lists: one word a line, most common first, UTF-8.
// Usage: word_trie_generator <blob out> <digest header out> <list>...
// The digest header lets a compiler cache tell one blob from another.

#include "zxcvbn/word_trie.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using kelvaro::zxcvbn::WordTrieHeader;
using kelvaro::zxcvbn::WordTrieNode;

namespace {

// A node of the trie while it grows. Children are held as indexes into the vector of nodes, not as
// pointers, so they stay right when that vector grows and moves its elements.
struct BuildNode {
    std::map<char16_t, std::size_t> children;
    std::vector<std::uint32_t> hits;  // dictionary << 24 | rank, in dictionary order
};

// Decodes sequences of one to three bytes, each into a single UTF-16 unit: C3 A9 gives 3 from the
// lead, then 3 << 6 | 0x29 = 0xE9. Any other lead byte throws, a stray continuation byte included.
std::u16string utf16(const std::string& utf8) {
    std::u16string text;
    for (std::size_t k = 0; k < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[k]);
        std::uint32_t c;
        std::size_t length;
        if (lead < 0x80) {
            c = lead;
            length = 1;
        } else if ((lead & 0xE0) == 0xC0) {
            c = lead & 0x1F;
            length = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            c = lead & 0x0F;
            length = 3;
        } else {
            throw std::runtime_error("a list holds a character outside the Basic Multilingual Plane");
        }
        // Must come before the loop below, which reads the continuation bytes by index; a sequence
        // cut off by the end of the word stops here.
        if (k + length > utf8.size()) throw std::runtime_error("a list is not UTF-8");
        for (std::size_t m = 1; m < length; ++m) {
            const unsigned char next = static_cast<unsigned char>(utf8[k + m]);
            if ((next & 0xC0) != 0x80) throw std::runtime_error("a list is not UTF-8");
            c = c << 6 | (next & 0x3F);
        }
        text.push_back(char16_t(c));
        k += length;
    }
    return text;
}

// The position of a word in the result decides its rank, so an empty line takes up no rank.
// Carriage returns are dropped, so both styles of line ending give the same words.
std::vector<std::u16string> readList(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error(std::string("cannot read ") + path);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::u16string> words;
    std::size_t start = 0;
    // A start equal to the size is let in: after a final newline it yields one empty word, which
    // is dropped. A last line without a newline sets start to size + 1, which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(start, end - start);
        word.erase(std::remove(word.begin(), word.end(), '\r'), word.end());
        if (!word.empty()) words.push_back(utf16(word));  // empty lines are no words
        start = end + 1;
    }
    return words;
}

// Copies the bytes of the value as they lie in memory, so the blob has the byte order and struct
// layout of the machine that runs the generator. Only for types without pointers or owned memory.
template <typename T>
void append(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

int generate(int argc, char** argv) {
    if (argc < 4) throw std::runtime_error("usage: word_trie_generator <blob> <digest header> <list>...");
    constexpr auto limit = [](int bits) { return std::uint64_t(1) << bits; };
    const int dictionaryCount = argc - 3;
    if (dictionaryCount > WordTrieHeader::maxDictionaries) throw std::runtime_error("too many lists");

    WordTrieHeader header{};
    std::memcpy(header.magic, kelvaro::zxcvbn::wordTrieMagic, sizeof header.magic);
    header.dictionaryCount = std::uint32_t(dictionaryCount);
    // Node 0 is the root and exists before the first word.
    std::vector<BuildNode> nodes(1);
    std::map<char16_t, int> alphabet;
    for (int d = 0; d < dictionaryCount; ++d) {
        const std::vector<std::u16string> words = readList(argv[3 + d]);
        // Ranks start at 1 and share 32 bits with the dictionary number, so the last one must stay
        // below 1 << 24.
        if (words.size() >= (1u << 24)) throw std::runtime_error("a list is too long");
        for (std::size_t w = 0; w < words.size(); ++w) {
            const std::uint32_t rank = std::uint32_t(w + 1);
            std::size_t node = 0;
            for (char16_t c : words[w]) {
                if (c >= 256) throw std::runtime_error("a list holds a character beyond U+00FF");
                alphabet.emplace(c, 0);
                auto found = nodes[node].children.find(c);
                if (found == nodes[node].children.end()) {
                    // May move all the nodes, so the parent is looked up by index again on the
                    // next line.
                    nodes.emplace_back();
                    found = nodes[node].children.emplace(c, nodes.size() - 1).first;
                }
                node = found->second;
            }
            std::vector<std::uint32_t>& hits = nodes[node].hits;
            // Lists are read in order, so only the last hit of a node can belong to the current
            // dictionary.
            if (!hits.empty() && kelvaro::zxcvbn::WordTrie::dictionaryOf(hits.back()) == d) {
                hits.back() = kelvaro::zxcvbn::wordTrieHit(std::uint32_t(d), rank);  // repeated: the later rank wins
                // Skips the size count, which is of distinct words. Ranks still follow the lines:
                // a list of a, b, a gives b rank 2, a rank 3 and a size of 2.
                continue;
            }
            hits.push_back(kelvaro::zxcvbn::wordTrieHit(std::uint32_t(d), rank));
            ++header.sizes[d];
            header.maxLengths[d] = std::max(header.maxLengths[d], std::uint32_t(words[w].size()));
        }
    }
    // Codes run from 0 to the alphabet's size less one, so a size equal to the limit still fits.
    if (alphabet.size() > limit(WordTrieNode::codeBits)) throw std::runtime_error("the lists use too many characters");
    std::fill(std::begin(header.codes), std::end(header.codes), WordTrieHeader::noCode);
    int code = 0;
    for (auto& [c, assigned] : alphabet) {
        assigned = code;
        header.codes[c] = std::uint8_t(code++);
    }

    // Breadth first: the children of a node get consecutive indexes, in code order.
    std::vector<WordTrieNode> laid(nodes.size());
    std::vector<std::uint32_t> hits;
    std::deque<std::pair<std::size_t, int>> queue{{0, 0}};  // node, code of its character
    // Index that the next child to be queued will get in the laid array; the root has 0.
    std::uint64_t next = 1;
    std::size_t laidCount = 0;
    // A childless node near the end can record next equal to the number of nodes, so that number
    // itself must fit too.
    if (nodes.size() >= limit(WordTrieNode::childBits)) throw std::runtime_error("too many nodes");
    while (!queue.empty()) {
        const auto [node, code] = queue.front();
        queue.pop_front();
        const std::vector<std::uint32_t>& nodeHits = nodes[node].hits;
        if (nodes[node].children.size() >= limit(WordTrieNode::countBits) ||
            nodeHits.size() >= limit(WordTrieNode::hitCountBits) || hits.size() >= limit(WordTrieNode::hitBits))
            throw std::runtime_error("the lists do not fit the node layout");
        // Runs before the children are queued and the hits appended, so next and hits.size() are
        // where this node's own begin. With root children a and b, and c below a, the root records
        // 1, a records 3 and b, without children, records 4.
        laid[laidCount++] = WordTrieNode::make(std::uint64_t(code), nodes[node].children.size(), next, hits.size(),
                                               nodeHits.size());
        for (const auto& [c, child] : nodes[node].children) {  // a std::map: in character order, so in code order
            queue.emplace_back(child, alphabet[c]);
            ++next;
        }
        hits.insert(hits.end(), nodeHits.begin(), nodeHits.end());
    }
    header.nodeCount = std::uint32_t(laid.size());
    header.hitCount = std::uint32_t(hits.size());

    std::string blob;
    append(blob, header);
    for (const WordTrieNode& node : laid) append(blob, node);
    for (std::uint32_t hit : hits) append(blob, hit);
    std::uint64_t digest = 0xcbf29ce484222325ULL;
    // The cast keeps bytes above 0x7F from being sign-extended into the upper bits of the digest.
    for (char c : blob) digest = (digest ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;

    std::ofstream out(argv[1], std::ios::binary);
    out.write(blob.data(), std::streamsize(blob.size()));
    char line[96];
    std::snprintf(line, sizeof line, "#define KELVARO_WORD_TRIE_DIGEST \"%016llx\"\n",
                  static_cast<unsigned long long>(digest));
    std::ofstream digestOut(argv[2]);
    digestOut << "// Generated by word_trie_generator: the digest of the embedded word trie.\n#pragma once\n" << line;
    // Closing flushes what is still buffered, so the check below also sees late write errors, as
    // well as a file that never opened.
    out.close();
    digestOut.close();
    if (!out || !digestOut) throw std::runtime_error("cannot write the output");
    return 0;
}

}  // namespace

// Turns any failure into a message and a non-zero exit status, by which a build can tell that the
// step failed.
int main(int argc, char** argv) {
    try {
        return generate(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "word_trie_generator: " << error.what() << '\n';
        return 1;
    }
}
