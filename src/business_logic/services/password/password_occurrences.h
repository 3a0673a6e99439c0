#pragma once
// How many internet accounts use each password, without a map keyed by the passwords: each
// password is reduced to a 128-bit keyed hash under a random key of the count's own, made afresh
// for every count and never stored.

#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_map>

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
    // Forgets the counts; the key stays.
    void clear() { _counts.clear(); }
    bool empty() const { return _counts.empty(); }

private:
    struct Digest {
        std::uint64_t first = 0;
        std::uint64_t second = 0;
        bool operator==(const Digest&) const = default;
    };
    struct DigestHash {
        // The digest is already uniform under a secret key.
        std::size_t operator()(const Digest& digest) const { return std::size_t(digest.first); }
    };
    explicit PasswordOccurrences(std::shared_ptr<const SecretBytes> key);
    Digest _digest(const QString& password) const;

    std::shared_ptr<const SecretBytes> _key;
    std::unordered_map<Digest, int, DigestHash> _counts;
};

}  // namespace kelvaro
