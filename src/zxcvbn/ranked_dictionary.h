#pragma once
// Ranked dictionaries: word → rank (1 for the most common word), and the ordered set of
// them that the dictionary matcher visits. The shipped lists live in the embedded word trie;
// the user's own words, which change with every caller, in a hash index built at run time.

#include "zxcvbn/word_trie.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kelvaro::zxcvbn {

// One open-addressing table over the words of one or more dictionaries. The matchers probe
// it with a hash that they extend one code unit at a time, so growing a substring costs no
// copy, and stop growing a substring once no word can begin with it (a bit filter over the
// hashes of every word prefix: a false positive only costs one more step).
class WordIndex {
public:
    static constexpr std::uint64_t hashSeed = 0xcbf29ce484222325ULL;
    static constexpr std::uint64_t hashStep(std::uint64_t hash, char16_t c) { return (hash ^ c) * 0x100000001b3ULL; }

    struct Hit {
        std::int32_t dictionary;
        std::int32_t rank;
    };

    // The words, most common first; a word found twice keeps the later rank.
    static std::shared_ptr<const WordIndex> fromWords(const QStringList& words);

    // The dictionaries holding the word (given with its hash), in dictionary order.
    std::span<const Hit> find(const char16_t* word, qsizetype length, std::uint64_t hash) const;
    // False when no word begins with the text of this hash.
    bool mayBePrefix(std::uint64_t hash) const {
        const std::uint64_t bit = _prefixBit(hash);
        return (_prefixes[bit >> 6] >> (bit & 63)) & 1;
    }
    int rank(int dictionary, QStringView word) const;
    // Longest word over all dictionaries.
    qsizetype maxLength() const { return _maxLength; }
    qsizetype maxLength(int dictionary) const { return _dictionaries[size_t(dictionary)].maxLength; }
    qsizetype size(int dictionary) const { return _dictionaries[size_t(dictionary)].size; }

private:
    struct Slot {
        std::uint32_t hash;
        std::uint32_t offset;  // of the word in _chars
        std::uint16_t length;
        std::uint16_t hitCount;  // 0: empty slot
        std::uint32_t hits;      // first hit in _hits
    };
    struct Dictionary {
        qsizetype size = 0;
        qsizetype maxLength = 0;
    };
    static std::shared_ptr<const WordIndex> _build(const std::vector<std::vector<QStringView>>& lists,
                                                   qsizetype wordCount, qsizetype charCount);

    std::uint64_t _prefixBit(std::uint64_t hash) const {
        return ((hash ^ (hash >> 29)) * 0xBF58476D1CE4E5B9ULL) >> _prefixShift;
    }
    // The words filter has a quarter of the prefix filter's bits: its own position in them.
    std::uint64_t _wordBit(std::uint64_t hash) const { return _prefixBit(hash * 0xD6E8FEB86659FD93ULL) >> 2; }
    std::uint64_t _slotIndex(std::uint64_t hash) const {
        return ((hash ^ (hash >> 31)) * 0x9E3779B97F4A7C15ULL) >> _slotShift;
    }

    std::u16string _chars;
    std::vector<Slot> _slots;
    std::vector<Hit> _hits;
    std::vector<std::uint64_t> _prefixes;
    std::vector<std::uint64_t> _words;  // a bit filter over the hashes of whole words
    int _prefixShift = 63;
    int _slotShift = 63;
    qsizetype _maxLength = 0;
    std::vector<Dictionary> _dictionaries;
};

// One dictionary of an index or of a trie.
class RankedDictionary {
public:
    RankedDictionary() : RankedDictionary(WordIndex::fromWords({}), 0) {}
    RankedDictionary(std::shared_ptr<const WordIndex> index, int dictionary)
        : _index(std::move(index)), _dictionary(dictionary) {}
    RankedDictionary(const WordTrie& trie, int dictionary) : _trie(&trie), _dictionary(dictionary) {}

    // The rank of a word, 0 when absent.
    int rank(QStringView word) const {
        return _trie ? _trie->rank(_dictionary, std::u16string_view(word.utf16(), std::size_t(word.size())))
                     : _index->rank(_dictionary, word);
    }
    qsizetype size() const { return _trie ? _trie->size(_dictionary) : _index->size(_dictionary); }
    qsizetype maxLength() const { return _trie ? _trie->maxLength(_dictionary) : _index->maxLength(_dictionary); }

    // One of the two is set.
    const WordIndex* index() const { return _index.get(); }
    const WordTrie* trie() const { return _trie; }
    int dictionary() const { return _dictionary; }

private:
    std::shared_ptr<const WordIndex> _index;
    const WordTrie* _trie = nullptr;
    int _dictionary;
};

// build_ranked_dict: word → its position + 1; when a word occurs twice the later position wins.
RankedDictionary build_ranked_dict(const QStringList& words);

// Dictionaries by name, in the order the matcher visits them.
class RankedDictionaries {
public:
    struct Entry {
        QString name;
        std::shared_ptr<const RankedDictionary> dictionary;
    };

    // Replaces the dictionary of that name in its place, or adds it last.
    void set(const QString& name, RankedDictionary dictionary);
    // The dictionary of that name, or null.
    const RankedDictionary* find(QStringView name) const;
    const std::vector<Entry>& entries() const { return _entries; }
    // Changes with every set(); a copy keeps it, and with it the same entries.
    std::uint64_t version() const { return _version; }

private:
    std::vector<Entry> _entries;
    std::uint64_t _version = 0;
};

}  // namespace kelvaro::zxcvbn
