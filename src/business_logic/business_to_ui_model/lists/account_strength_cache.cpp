#include "business_logic/business_to_ui_model/lists/account_strength_cache.h"

#include <sodium.h>

#include <cstdint>
#include <stdexcept>

namespace kelvaro {

namespace {

void hashNumber(crypto_generichash_state& state, std::int64_t value) {
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(std::uint64_t(value) >> (8 * i));
    crypto_generichash_update(&state, bytes, sizeof bytes);
}

// Length first, so that no two different field lists give the same input.
void hashText(crypto_generichash_state& state, const QString& text) {
    hashNumber(state, text.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(text.constData()),
                              std::size_t(text.size()) * sizeof(QChar));
}

}  // namespace

AccountStrengthCache::AccountStrengthCache(StrengthFunction strength) : _strength(std::move(strength)) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    if (!_strength) {
        _strength = [](const InternetAccountState& account, int duplicateCount) {
            return getAccountStatePasswordStrength(account, duplicateCount);
        };
    }
    randombytes_buf(_hashKey.data(), _hashKey.size());
}

AccountStrengthCache::~AccountStrengthCache() {
    sodium_memzero(_hashKey.data(), _hashKey.size());
}

AccountStrengthCache::Key AccountStrengthCache::_keyOf(const InternetAccountState& account, int duplicateCount) const {
    crypto_generichash_state state;
    crypto_generichash_init(&state, _hashKey.data(), _hashKey.size(), 16);
    hashText(state, account.password);
    hashText(state, account.login);
    hashText(state, account.name);
    hashNumber(state, account.urls.size());
    for (const QString& url : account.urls) hashText(state, url);
    hashNumber(state, duplicateCount);
    Key key;
    crypto_generichash_final(&state, key.data(), key.size());
    sodium_memzero(&state, sizeof state);
    return key;
}

DetailedStrength AccountStrengthCache::strengthOf(const InternetAccountState& account, int duplicateCount) {
    const Key key = _keyOf(account, duplicateCount);
    if (const auto found = _current.find(key); found != _current.end()) return found->second;
    DetailedStrength strength;
    if (const auto found = _previous.find(key); found != _previous.end())
        strength = found->second;
    else
        strength = _strength(account, duplicateCount);
    _current.emplace(key, strength);
    return strength;
}

void AccountStrengthCache::startPass() {
    _previous = std::move(_current);
    _current.clear();
}

}  // namespace kelvaro
