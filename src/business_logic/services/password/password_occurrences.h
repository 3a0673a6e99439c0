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
    int count(const QString& password) const;
    // Forgets the counts; the key and the table's room stay, for counting again.
    void clear();
    // Forgets the counts and lets the table go, wiped first (a vault locked): what it held of
    // the passwords does not stay in memory, nor the room it took. The key stays.
    void release();

private:
    struct Digest {
        std::uint64_t first = 0;
        std::uint64_t second = 0;
        bool operator==(const Digest&) const = default;
    };
    // One slot of the table; a count of zero marks it free.
    struct Slot {
        Digest digest;
        int count = 0;
    };
    explicit PasswordOccurrences(std::shared_ptr<const SecretBytes> key);
    Digest _digest(const QString& password) const;
    void _grow();


    std::shared_ptr<const SecretBytes> _key;
    // Open addressing with linear probing, a power of two in size, at most half full: a vault's
    // worth of counts read one by one on every fold costs a cache line each. The digests are
    // uniform under the secret key, so their first word places them.
    std::vector<Slot> _slots;
    std::size_t _used = 0;
};

}  // namespace kelvaro
