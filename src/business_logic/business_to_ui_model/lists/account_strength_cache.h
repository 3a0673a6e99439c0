#pragma once
// The strengths of the internet accounts, kept between two recomputations of the account
// list. The estimate is costly and a vault's state is rebuilt after every change, while most
// passwords stay as they were: an account whose inputs (password, urls, login, name and
// duplicate count) are unchanged gets its previous result.
//
// Entries are keyed by a keyed hash of the inputs (a random key per cache), so no password is
// held as a key. An entry not asked for during two passes in a row is dropped.

#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/services/password/password_strength.h"

#include <array>
#include <cstring>
#include <functional>
#include <unordered_map>

namespace kelvaro {

class AccountStrengthCache {
public:
    using StrengthFunction = std::function<DetailedStrength(const InternetAccountState& account, int duplicateCount)>;

    // By default getAccountStatePasswordStrength.
    explicit AccountStrengthCache(StrengthFunction strength = {});
    ~AccountStrengthCache();
    AccountStrengthCache(const AccountStrengthCache&) = delete;
    AccountStrengthCache& operator=(const AccountStrengthCache&) = delete;

    DetailedStrength strengthOf(const InternetAccountState& account, int duplicateCount);
    // Called before each full recomputation of the list.
    void startPass();

    std::size_t size() const { return _current.size() + _previous.size(); }

private:
    using Key = std::array<unsigned char, 16>;
    // The key is already a keyed hash: any eight of its bytes make a good table hash.
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept {
            std::size_t h;
            std::memcpy(&h, key.data(), sizeof h);
            return h;
        }
    };
    using Table = std::unordered_map<Key, DetailedStrength, KeyHash>;

    Key _keyOf(const InternetAccountState& account, int duplicateCount) const;

    StrengthFunction _strength;
    std::array<unsigned char, 32> _hashKey{};
    Table _current;
    Table _previous;
};

}  // namespace kelvaro
