#pragma once
// The strengths of the internet accounts, weighed away from the UI thread and kept between
// two recomputations of the account list. Weighing every password of a large vault takes far
// longer than a frame, so the list is published at once with the strengths already known;
// the others are weighed in batches on worker threads and the owner is told when they arrive.
// A vault's state is rebuilt after every change while most passwords stay as they were: an
// account whose password, urls, login and name are unchanged keeps its result. The reuse
// count is no part of what is weighed: it is applied to the result on the UI thread.
//
// Entries are keyed by a keyed hash of those fields (a random key per cache), so no password
// is held as a key. An entry not asked for during two passes in a row is dropped; clear()
// forgets everything and drops the results of batches still running (the vault locked).

#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/services/password/password_strength.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

namespace kelvaro {

class AccountStrengthCache {
public:
    // The level of a password by itself (estimateEntropicStrength by default). It runs on
    // worker threads, so it reads nothing but its argument.
    using EntropicFunction = std::function<EntropicStrength(const AccountPasswordFields& account)>;
    // One result per account of a batch: the level, or why the estimate failed.
    using BatchResults = std::vector<std::variant<EntropicStrength, std::exception_ptr>>;
    // Runs work away from the UI thread, then done with its result on the UI thread
    // (QtConcurrent's pool by default; tests run the work when they choose).
    using Launcher = std::function<void(std::function<BatchResults()> work, std::function<void(BatchResults)> done)>;

    explicit AccountStrengthCache(EntropicFunction entropic = {}, Launcher launcher = {});
    ~AccountStrengthCache();
    AccountStrengthCache(const AccountStrengthCache&) = delete;
    AccountStrengthCache& operator=(const AccountStrengthCache&) = delete;

    using Key = std::array<unsigned char, 16>;
    Key keyOf(const InternetAccountState& account) const;

    // The strength when the password has been weighed; none while it is, and then it is
    // queued for weighQueued() unless already on its way.
    std::optional<DetailedStrength> strengthOf(const Key& key, const InternetAccountState& account,
                                               int duplicateCount);
    std::optional<DetailedStrength> strengthOf(const InternetAccountState& account, int duplicateCount) {
        return strengthOf(keyOf(account), account, duplicateCount);
    }
    // The strength at once: weighed here, on the calling thread, when not known yet.
    DetailedStrength strengthNow(const InternetAccountState& account, int duplicateCount);

    // Called before each full recomputation of the list.
    void startPass();
    // Sends the accounts queued since the last call to the workers, in batches.
    void weighQueued();
    // Told on the UI thread after results have arrived (several arrivals in a row are told once).
    void setOnResults(std::function<void()> onResults);
    // Forgets every strength and every queued account; results still on their way are dropped.
    void clear();

    std::size_t size() const;
    // Accounts queued or on their way to the workers.
    std::size_t weighing() const;

private:
    struct KeyHash {
        // The key is already a keyed hash: any eight of its bytes make a good table hash.
        std::size_t operator()(const Key& key) const noexcept {
            std::size_t h;
            std::memcpy(&h, key.data(), sizeof h);
            return h;
        }
    };
    // An entropic level, or none when the estimate failed (the failure value is shown).
    using Table = std::unordered_map<Key, std::optional<EntropicStrength>, KeyHash>;
    struct State;

    std::optional<std::optional<EntropicStrength>> _find(const Key& key);

    EntropicFunction _entropic;
    Launcher _launcher;
    std::array<unsigned char, 32> _hashKey{};
    std::shared_ptr<State> _state;
};

}  // namespace kelvaro
