#include "zxcvbn/ranked_dictionary.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kelvaro::zxcvbn {

namespace {

std::uint64_t slotIndex(std::uint64_t hash) {
    return (hash ^ (hash >> 29)) * 0x9E3779B97F4A7C15ULL >> 16;
}

}  // namespace

std::uint64_t RankedDictionary::hashOf(QStringView word) {
    std::uint64_t hash = hashSeed;
    for (QChar c : word) hash = hashStep(hash, c.unicode());
    return hash;
}

RankedDictionary RankedDictionary::fromText(QStringView text, QChar separator) {
    std::vector<WordRef> words;
    qsizetype start = 0;
    for (qsizetype k = 0; k <= text.size(); ++k) {
        if (k == text.size() || text[k] == separator) {
            if (k > start) words.push_back({std::uint32_t(start), std::uint32_t(k - start), int(words.size()) + 1});
            start = k + 1;
        }
    }
    return _build(std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())), words);
}

RankedDictionary RankedDictionary::_build(std::u16string chars, const std::vector<WordRef>& words) {
    RankedDictionary dictionary;
    dictionary._chars = std::move(chars);
    const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(8, words.size() * 2));
    dictionary._slots.assign(capacity, Slot{0, 0, 0, 0});
    dictionary._mask = capacity - 1;
    dictionary._words.reset(words.size() * 16);
    dictionary._prefixes.reset(dictionary._chars.size() * 4);
    dictionary._shortWords.assign(shortTexts, false);
    dictionary._shortPrefixes.assign(shortTexts, false);
    for (const WordRef& word : words) {
        const char16_t* text = dictionary._chars.data() + word.offset;
        std::uint64_t hash = hashSeed;
        for (std::uint32_t k = 0; k < word.length; ++k) {
            hash = hashStep(hash, text[k]);
            dictionary._prefixes.set(hash);
            const std::ptrdiff_t shortIndex = _shortIndex(text, k + 1);
            if (shortIndex >= 0) dictionary._shortPrefixes[size_t(shortIndex)] = true;
        }
        const std::ptrdiff_t shortIndex = _shortIndex(text, word.length);
        if (shortIndex >= 0) dictionary._shortWords[size_t(shortIndex)] = true;
        dictionary._words.set(hash);
        dictionary._insert(word.offset, word.length, word.rank);
    }
    return dictionary;
}

std::ptrdiff_t RankedDictionary::_shortIndex(const char16_t* text, qsizetype length) {
    if (length == 1 && text[0] < 128) return text[0];
    if (length == 2 && text[0] < 128 && text[1] < 128) return 128 + 128 * std::ptrdiff_t(text[0]) + text[1];
    return -1;
}

int RankedDictionary::lookup(const char16_t* word, qsizetype length, std::uint64_t hash, bool& extendable) const {
    if (_size == 0) {
        extendable = false;
        return 0;
    }
    const std::ptrdiff_t shortIndex = _shortIndex(word, length);
    if (shortIndex >= 0) {
        extendable = _shortPrefixes[size_t(shortIndex)];
        return _shortWords[size_t(shortIndex)] ? find(word, length, hash) : 0;
    }
    extendable = _prefixes.test(hash);
    return extendable ? find(word, length, hash) : 0;
}

void RankedDictionary::BitFilter::reset(std::size_t minimumBits) {
    const std::size_t bits = std::bit_ceil(std::max<std::size_t>(64, minimumBits));
    _bits.assign(bits / 64, 0);
    _shift = 64 - std::countr_zero(bits);
}

void RankedDictionary::_insert(std::uint32_t offset, std::uint32_t length, int rank) {
    const char16_t* word = _chars.data() + offset;
    std::uint64_t hash = hashSeed;
    for (std::uint32_t k = 0; k < length; ++k) hash = hashStep(hash, word[k]);
    for (std::uint64_t index = slotIndex(hash) & _mask;; index = (index + 1) & _mask) {
        Slot& slot = _slots[index];
        if (slot.rank == 0) {
            slot = Slot{offset, length, std::uint32_t(hash), rank};
            ++_size;
            _maxLength = std::max<qsizetype>(_maxLength, length);
            return;
        }
        if (slot.hash == std::uint32_t(hash) && slot.length == length &&
            std::memcmp(_chars.data() + slot.offset, word, length * sizeof(char16_t)) == 0) {
            slot.rank = rank;
            return;
        }
    }
}

int RankedDictionary::find(const char16_t* word, qsizetype length, std::uint64_t hash) const {
    if (_size == 0 || length > _maxLength || !_words.test(hash)) return 0;
    for (std::uint64_t index = slotIndex(hash) & _mask;; index = (index + 1) & _mask) {
        const Slot& slot = _slots[index];
        if (slot.rank == 0) return 0;
        if (slot.hash == std::uint32_t(hash) && slot.length == std::uint32_t(length) &&
            std::memcmp(_chars.data() + slot.offset, word, size_t(length) * sizeof(char16_t)) == 0)
            return slot.rank;
    }
}

RankedDictionary build_ranked_dict(const QStringList& words) {
    std::u16string chars;
    std::vector<RankedDictionary::WordRef> refs;
    int rank = 0;
    for (const QString& word : words) {
        ++rank;
        if (word.isEmpty()) continue;  // can never be matched
        refs.push_back({std::uint32_t(chars.size()), std::uint32_t(word.size()), rank});
        chars.append(reinterpret_cast<const char16_t*>(word.utf16()), size_t(word.size()));
    }
    return RankedDictionary::_build(std::move(chars), refs);
}

void RankedDictionaries::set(const QString& name, RankedDictionary dictionary) {
    auto shared = std::make_shared<const RankedDictionary>(std::move(dictionary));
    for (Entry& entry : _entries) {
        if (entry.name == name) {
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
