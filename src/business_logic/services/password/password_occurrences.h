#pragma once
// How many internet accounts use each password, without a map keyed by the passwords: each
// password is reduced to a 128-bit keyed hash under a random key of the count's own, made afresh
// for every count and never stored.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace kelvaro {

class SecretBytes;

class PasswordOccurrences {
public:
    // An empty count under a new random key.
    PasswordOccurrences();
    // An empty count under this one's key, for another thread to fill: the key is only read.
    PasswordOccurrences emptyAlike() const;

    // Counts one more account using the password (an empty password is not counted).
    void add(const QString& password);
    // Counts one account fewer using the password (none is counted below zero).
    void remove(const QString& password);
    int count(const QString& password) const;
    // Forgets the counts; the key and the table's room stay, for counting again.
    void clear();
    // Forgets the counts and lets the table go, wiped first (a vault locked): what it held of
    // the passwords does not stay in memory, nor the room it took. The key stays.
    void release();

private:
    // 96 bits of the keyed hash: two different passwords of a vault agree on them by chance
    // with a probability far below any that matters, and a slot then takes 16 bytes, not 24.
    struct Digest {
        std::uint64_t first = 0;
        std::uint32_t second = 0;
    };
    // One slot of the table, its digest laid out flat; a count of zero marks it free.
    struct Slot {
        std::uint64_t first = 0;
        std::uint32_t second = 0;
        std::int32_t count = 0;
        bool holds(const Digest& digest) const { return first == digest.first && second == digest.second; }
    };
    static_assert(sizeof(Slot) == 16);
    explicit PasswordOccurrences(std::shared_ptr<const SecretBytes> key);
    Digest _digest(const QString& password) const;
    void _grow();

    std::shared_ptr<const SecretBytes> _key;
    // Open addressing with linear probing, a power of two in size, at most three quarters full:
    // a vault's worth of counts read one by one on every fold costs a cache line each, and four
    // slots share a line, so the probes a fuller table takes stay mostly in it. The digests are
    // uniform under the secret key, so their first word places them.
    std::vector<Slot> _slots;
    std::size_t _used = 0;
};

}  // namespace kelvaro
