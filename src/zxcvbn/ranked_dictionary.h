#pragma once
// Ranked dictionaries: word → rank (1 for the most common word), and the ordered set of
// them that the dictionary matcher visits.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelvaro::zxcvbn {

// An open-addressing table over one buffer of UTF-16 words. The matcher probes it with a
// hash that it extends one code unit at a time, so growing a substring costs no copy, and
// stops growing a substring once no word can begin with it (a bit filter over the hashes
// of every word prefix: a false positive only costs one more step).
class RankedDictionary {
public:
    static constexpr std::uint64_t hashSeed = 0xcbf29ce484222325ULL;
    static constexpr std::uint64_t hashStep(std::uint64_t hash, char16_t c) { return (hash ^ c) * 0x100000001b3ULL; }
    static std::uint64_t hashOf(QStringView word);

    RankedDictionary() = default;
    // Words separated by one character, most common first; a word found twice keeps the
    // later rank.
    static RankedDictionary fromText(QStringView text, QChar separator);

    // The rank of a word, 0 when absent.
    int rank(QStringView word) const { return find(word.utf16(), word.size(), hashOf(word)); }
    int find(const char16_t* word, qsizetype length, std::uint64_t hash) const;
    // The rank of the word given with its hash (0 when absent), and in `extendable` whether
    // a word may begin with it (a false positive only costs the matcher one more step).
    // Texts of one or two ASCII characters are answered exactly from small bit tables, which
    // stay in cache: nearly every substring the matcher grows stops there.
    int lookup(const char16_t* word, qsizetype length, std::uint64_t hash, bool& extendable) const;

    qsizetype size() const { return _size; }
    qsizetype maxLength() const { return _maxLength; }

private:
    friend RankedDictionary build_ranked_dict(const QStringList& words);
    struct WordRef {
        std::uint32_t offset;
        std::uint32_t length;
        int rank;
    };
    static RankedDictionary _build(std::u16string chars, const std::vector<WordRef>& words);

    class BitFilter {
    public:
        void reset(std::size_t minimumBits);
        void set(std::uint64_t hash) {
            const std::uint64_t bit = _bit(hash);
            _bits[bit >> 6] |= std::uint64_t(1) << (bit & 63);
        }
        bool test(std::uint64_t hash) const {
            const std::uint64_t bit = _bit(hash);
            return (_bits[bit >> 6] >> (bit & 63)) & 1;
        }

    private:
        std::uint64_t _bit(std::uint64_t hash) const {
            return ((hash ^ (hash >> 31)) * 0x9E3779B97F4A7C15ULL) >> _shift;
        }
        std::vector<std::uint64_t> _bits;
        int _shift = 63;
    };

    struct Slot {
        std::uint32_t offset;
        std::uint32_t length;
        std::uint32_t hash;
        std::int32_t rank;  // 0: empty slot
    };
    void _insert(std::uint32_t offset, std::uint32_t length, int rank);

    std::u16string _chars;
    std::vector<Slot> _slots;
    BitFilter _words;
    BitFilter _prefixes;
    // Index of a text of one or two ASCII characters: c, or 128 + 128 × c1 + c2.
    static constexpr std::size_t shortTexts = 128 + 128 * 128;
    static std::ptrdiff_t _shortIndex(const char16_t* text, qsizetype length);
    std::vector<bool> _shortWords;
    std::vector<bool> _shortPrefixes;
    std::uint64_t _mask = 0;
    qsizetype _size = 0;
    qsizetype _maxLength = 0;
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

private:
    std::vector<Entry> _entries;
};

}  // namespace kelvaro::zxcvbn
