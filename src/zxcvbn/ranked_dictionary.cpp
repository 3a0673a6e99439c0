/*
 * Builds and queries a hash index that maps words to their ranks in one or more dictionaries. A
 * build makes one pass over the lists, storing each distinct word's text once, setting filter bits
 * for its prefixes and its whole hash, and chaining its hits, then lays the hits out contiguously.
 * Lookups must hash exactly as the build does, from hashSeed one code unit at a time, since the
 * filters and the slots are both addressed by that hash. The named set on top holds shared
 * immutable dictionaries and takes a new version number at each change.
 */
#include "zxcvbn/ranked_dictionary.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

namespace kelvaro::zxcvbn {

// The counts must cover all lists together: the table never grows, and probing stops only at a
// match or an empty slot, so too small a wordCount could make it loop forever.
std::shared_ptr<const WordIndex> WordIndex::_build(const std::vector<std::vector<QStringView>>& lists,
                                                   qsizetype wordCount, qsizetype charCount) {
    auto index = std::make_shared<WordIndex>();
    // Up to four fifths full: the word filter spares most probes for absent words.
    const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(8, std::size_t(wordCount) * 5 / 4));
    // The shift keeps the top bits of the mixed hash as the index: 100 words ask for 125 slots,
    // get 128, and a shift of 57 yields 0 to 127.
    index->_slotShift = 64 - std::countr_zero(capacity);
    index->_slots.assign(capacity, Slot{0, 0, 0, 0, 0});
    const std::size_t prefixBits = std::bit_ceil(std::max<std::size_t>(64, std::size_t(charCount) * 8));
    index->_prefixShift = 64 - std::countr_zero(prefixBits);
    index->_prefixes.assign(prefixBits / 64, 0);
    // The extra element keeps the array non-empty when the prefix filter has only 64 or 128 bits
    // and the division gives 0.
    index->_words.assign(prefixBits / 64 / 4 + 1, 0);
    index->_chars.reserve(std::size_t(charCount));
    index->_dictionaries.resize(lists.size());

    // Hits are chained while the lists are read (newest first), then laid out per word in
    // dictionary order.
    struct ChainedHit {
        Hit hit;
        std::uint32_t next;
    };
    std::vector<ChainedHit> chained;
    chained.reserve(std::size_t(wordCount));
    constexpr std::uint32_t none = ~std::uint32_t(0);
    const std::uint64_t mask = capacity - 1;
    // The tables are far larger than the caches: the lines a word will touch are fetched a
    // few words ahead, which makes building several times faster.
    constexpr std::size_t ahead = 8;
    std::vector<std::uint64_t> hashes;
    for (std::size_t d = 0; d < lists.size(); ++d) {
        Dictionary& dictionary = index->_dictionaries[d];
        const std::vector<QStringView>& words = lists[d];
        hashes.resize(words.size());
        for (std::size_t w = 0; w < words.size(); ++w) {
            std::uint64_t hash = hashSeed;
            for (QChar c : words[w]) hash = hashStep(hash, c.unicode());
            hashes[w] = hash;
        }
        int rank = 0;
        for (std::size_t w = 0; w < words.size(); ++w) {
            if (w + ahead < words.size()) {
                __builtin_prefetch(&index->_slots[index->_slotIndex(hashes[w + ahead])]);
                __builtin_prefetch(&index->_words[index->_wordBit(hashes[w + ahead]) >> 6], 1);
                std::uint64_t prefix = hashSeed;
                for (QChar c : words[w + ahead]) {
                    prefix = hashStep(prefix, c.unicode());
                    __builtin_prefetch(&index->_prefixes[index->_prefixBit(prefix) >> 6], 1);
                }
            }
            const QStringView word = words[w];
            // Counted before the skip below, so an unusable entry still takes up a rank: in "a",
            // "", "b" the last word has rank 3.
            ++rank;
            // Slot keeps the length in 16 bits, so a longer word could not be stored.
            if (word.isEmpty() || word.size() > 0xFFFF) continue;
            const char16_t* text = reinterpret_cast<const char16_t*>(word.utf16());
            const std::uint64_t hash = hashes[w];
            std::uint64_t at = index->_slotIndex(hash);
            Slot* slot;
            // Linear probing, wrapping at the end of the table. The short hash and the length are
            // compared first, so text is read only for likely matches.
            for (;; at = (at + 1) & mask) {
                slot = &index->_slots[at];
                if (slot->hitCount == 0) break;
                if (slot->hash == std::uint32_t(hash) && slot->length == word.size() &&
                    std::memcmp(index->_chars.data() + slot->offset, text, size_t(word.size()) * 2) == 0)
                    break;
            }
            if (slot->hitCount == 0) {
                std::uint64_t prefix = hashSeed;
                for (QChar c : word) {
                    prefix = hashStep(prefix, c.unicode());
                    const std::uint64_t bit = index->_prefixBit(prefix);
                    index->_prefixes[bit >> 6] |= std::uint64_t(1) << (bit & 63);
                }
                const std::uint64_t bit = index->_wordBit(hash);
                index->_words[bit >> 6] |= std::uint64_t(1) << (bit & 63);
                *slot =
                    Slot{std::uint32_t(hash), std::uint32_t(index->_chars.size()), std::uint16_t(word.size()), 0, none};
                index->_chars.append(text, size_t(word.size()));
                index->_maxLength = std::max(index->_maxLength, word.size());
            }
            // Lists are read in order and the newest hit heads the chain, so checking the head is
            // enough to spot a repeat within this list.
            if (slot->hits != none && chained[slot->hits].hit.dictionary == int(d)) {
                chained[slot->hits].hit.rank = rank;  // repeated in one list: the later rank wins
                continue;
            }
            chained.push_back({Hit{int(d), rank}, slot->hits});
            slot->hits = std::uint32_t(chained.size() - 1);
            ++slot->hitCount;
            ++dictionary.size;
            dictionary.maxLength = std::max(dictionary.maxLength, word.size());
        }
    }
    index->_hits.resize(chained.size());
    std::uint32_t next = 0;
    for (Slot& slot : index->_slots) {
        if (slot.hitCount == 0) continue;
        std::uint32_t link = slot.hits;
        slot.hits = next;
        next += slot.hitCount;
        // From here hits means a position in _hits, no longer a chain link. Filling backwards
        // undoes the newest-first order: a word in lists 0 and 2 is chained 2, 0 and stored 0, 2.
        for (std::uint32_t k = next; link != none; link = chained[link].next) index->_hits[--k] = chained[link].hit;
    }
    return index;
}

std::shared_ptr<const WordIndex> WordIndex::fromWords(const QStringList& words) {
    std::vector<std::vector<QStringView>> lists(1);
    qsizetype chars = 0;
    for (const QString& word : words) {
        // Only a view: _build copies the text into _chars, so the index does not depend on the
        // list afterwards.
        lists[0].push_back(word);
        chars += word.size();
    }
    return _build(lists, words.size(), chars);
}

std::span<const WordIndex::Hit> WordIndex::find(const char16_t* word, qsizetype length, std::uint64_t hash) const {
    const std::uint64_t bit = _wordBit(hash);
    // A clear bit proves the word absent; a set one may be a collision, so the table decides.
    if (!((_words[bit >> 6] >> (bit & 63)) & 1)) return {};
    const std::uint64_t mask = _slots.size() - 1;
    for (std::uint64_t at = _slotIndex(hash);; at = (at + 1) & mask) {
        const Slot& slot = _slots[at];
        if (slot.hitCount == 0) return {};
        if (slot.hash == std::uint32_t(hash) && slot.length == length &&
            std::memcmp(_chars.data() + slot.offset, word, size_t(length) * 2) == 0)
            return {_hits.data() + slot.hits, slot.hitCount};
    }
}

int WordIndex::rank(int dictionary, QStringView word) const {
    std::uint64_t hash = hashSeed;
    for (QChar c : word) hash = hashStep(hash, c.unicode());
    for (const Hit& hit : find(word.utf16(), word.size(), hash))
        if (hit.dictionary == dictionary) return hit.rank;
    // Ranks start at 1, which leaves 0 free to mean absent.
    return 0;
}

RankedDictionary build_ranked_dict(const QStringList& words) {
    return RankedDictionary(WordIndex::fromWords(words), 0);
}

void RankedDictionaries::set(const QString& name, RankedDictionary dictionary) {
    // One counter serves all sets, so separate changes to different sets never share a version; 0
    // remains for a set never changed.
    static std::atomic<std::uint64_t> versions{0};
    _version = ++versions;
    auto shared = std::make_shared<const RankedDictionary>(std::move(dictionary));
    for (Entry& entry : _entries) {
        if (entry.name == name) {
            // Only this set's pointer is swapped; copies of the set keep the dictionary they
            // already share.
            entry.dictionary = std::move(shared);
            return;
        }
    }
    _entries.push_back({name, std::move(shared)});
}

const RankedDictionary* RankedDictionaries::find(QStringView name) const {
    for (const Entry& entry : _entries)
        if (entry.name == name) return entry.dictionary.get();
    return nullptr;
}

}  // namespace kelvaro::zxcvbn
