#pragma once
// Where the cryptography draws keys, nonces, salts and challenges. Production uses
// libsodium's generator; tests install a scripted source to reproduce exact texts.

#include <cstddef>
#include <memory>

namespace kelvaro {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void fill(unsigned char* out, std::size_t size) = 0;
};

// libsodium's randombytes_buf (thread-safe, one shared instance).
std::shared_ptr<RandomSource> sodiumRandomSource();

}  // namespace kelvaro
