#include "business_logic/services/password/password_occurrences.h"

#include "business_logic/services/cryptography/secret_bytes.h"

#include <sodium.h>

#include <cstring>
#include <stdexcept>

namespace kelvaro {

namespace {

std::shared_ptr<const SecretBytes> freshKey() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    auto key = std::make_shared<SecretBytes>(crypto_shorthash_siphashx24_KEYBYTES);
    randombytes_buf(key->data(), key->size());
    return key;
}

}  // namespace

PasswordOccurrences::PasswordOccurrences() : _key(freshKey()) {}

PasswordOccurrences::PasswordOccurrences(std::shared_ptr<const SecretBytes> key) : _key(std::move(key)) {}

PasswordOccurrences PasswordOccurrences::emptyAlike() const {
    return PasswordOccurrences(_key);
}

PasswordOccurrences::Digest PasswordOccurrences::_digest(const QString& password) const {
    // SipHash over the UTF-16 units as they are: equal texts give equal digests without a
    // conversion (and without a copy of the password to wipe).
    unsigned char out[crypto_shorthash_siphashx24_BYTES];
    crypto_shorthash_siphashx24(out, reinterpret_cast<const unsigned char*>(password.utf16()),
                                std::size_t(password.size()) * sizeof(char16_t), _key->data());
    Digest digest;
    static_assert(sizeof out == sizeof digest.first + sizeof digest.second);
    std::memcpy(&digest.first, out, sizeof digest.first);
    std::memcpy(&digest.second, out + sizeof digest.first, sizeof digest.second);
    sodium_memzero(out, sizeof out);
    return digest;
}

void PasswordOccurrences::add(const QString& password) {
    if (password.isEmpty()) return;
    ++_counts[_digest(password)];
}

int PasswordOccurrences::count(const QString& password) const {
    if (password.isEmpty() || _counts.empty()) return 0;
    const auto found = _counts.find(_digest(password));
    return found == _counts.end() ? 0 : found->second;
}

}  // namespace kelvaro
