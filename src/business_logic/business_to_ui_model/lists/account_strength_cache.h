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

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace kelvaro {

class ErrorReporter;

class AccountStrengthCache {
public:
    // The level of a password by itself (estimateEntropicStrength by default). It runs on
    // worker threads, so it reads nothing but its argument.
    using EntropicFunction = std::function<EntropicStrength(const AccountPasswordFields& account)>;
    using Key = std::array<unsigned char, 16>;
    // One result per account of a batch: its key and the level, or why the estimate failed.
    struct Weighed {
        Key key;
        std::variant<EntropicStrength, std::exception_ptr> level;
    };
    using BatchResults = std::vector<Weighed>;
    // An account sent to the workers before its key was known (a vault just opened: nothing
    // to look up, so the UI thread does not hash every account); never 0.
    using Ticket = std::uint64_t;
    // Runs work away from the UI thread, then done with its result on the UI thread
    // (QtConcurrent's pool by default; tests run the work when they choose).
    using Launcher = std::function<void(std::function<BatchResults()> work, std::function<void(BatchResults)> done)>;

    // An estimate that fails is reported to the device's reporter (required:
    // std::invalid_argument without one).
    explicit AccountStrengthCache(std::shared_ptr<ErrorReporter> reporter, EntropicFunction entropic = {},
                                  Launcher launcher = {});
    ~AccountStrengthCache();
    AccountStrengthCache(const AccountStrengthCache&) = delete;
    AccountStrengthCache& operator=(const AccountStrengthCache&) = delete;

    Key keyOf(const InternetAccountState& account) const;
    // The same UTF-16 code units: equality alone, without the ordering a general comparison
    // pays for (a fold compares every field of every account).
    static bool sameText(const QString& a, const QString& b) {
        return a.size() == b.size() &&
               (a.constData() == b.constData() ||
                std::memcmp(a.constData(), b.constData(), std::size_t(a.size()) * sizeof(QChar)) == 0);
    }
    static bool sameTexts(const QStringList& a, const QStringList& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameText);
    }
    // The fields a level is weighed from are the same: the level of one is the other's.
    static bool sameWeighedFields(const InternetAccountState& a, const InternetAccountState& b) {
        return sameText(a.password, b.password) && sameText(a.login, b.login) && sameText(a.name, b.name) &&
               sameTexts(a.urls, b.urls);
    }
    // A level (none: the estimate failed) with the reuse count applied.
    static DetailedStrength detailed(const std::optional<EntropicStrength>& level, int duplicateCount);

    // The strength when the password has been weighed; none while it is, and then it is
    // queued for weighQueued() unless already on its way.
    // A queued account is held, not copied: the workers read its fields (reading them here
    // would cost the UI thread a cache miss per field of a state another thread just made).
    using Account = std::shared_ptr<const InternetAccountState>;
    std::optional<DetailedStrength> strengthOf(const Key& key, const Account& account, int duplicateCount);
    std::optional<DetailedStrength> strengthOf(const Account& account, int duplicateCount) {
        return strengthOf(keyOf(*account), account, duplicateCount);
    }
    // The level when known (none inside when the estimate failed); none while it is weighed,
    // and then it is queued as strengthOf queues it.
    std::optional<std::optional<EntropicStrength>> levelOf(const Key& key, const Account& account);
    // Nothing is known, nothing keyed is on its way: a look-up cannot succeed.
    bool knowsNothing() const;
    // Queues the account to be keyed and weighed on a worker.
    Ticket queueUnkeyed(Account account);

private:
    // An account to weigh: its key, or the ticket under which its key will be told.
    struct Queued {
        Key key;
        Ticket ticket;
        Account account;
    };

public:
    // Accounts queued unkeyed ahead, on any thread, for a cache that takes them later: the
    // worker that folds a vault just opened queues its accounts while they are fresh in its
    // memory, and the UI thread takes them as one block.
    class QueuedAhead {
    public:
        void reserve(std::size_t accounts) { _queued.reserve(accounts); }
        void add(Account account) { _queued.push_back({Key{}, 0, std::move(account)}); }
        std::size_t size() const { return _queued.size(); }

    private:
        friend class AccountStrengthCache;
        std::vector<Queued> _queued;
    };
    // Queues them as queueUnkeyed would, one after the other: their tickets are the one
    // returned and those that follow it, in the order they were added (0 when none were).
    Ticket queueUnkeyed(QueuedAhead ahead);
    // The key and the level of an account queued unkeyed once its result arrived (told once);
    // none before.
    struct TicketResult {
        Key key;
        std::optional<EntropicStrength> level;
    };
    std::optional<TicketResult> takeTicket(Ticket ticket);
    // The account of that ticket changed or went before its key was taken: the key is not kept
    // for it, whether its result arrived already or arrives later.
    void dropTicket(Ticket ticket);
    // The strength at once: weighed here, on the calling thread, when not known yet.
    DetailedStrength strengthNow(const InternetAccountState& account, int duplicateCount);

    // Called before each full recomputation of the list, of that many accounts.
    void startPass(std::size_t accounts = 0);
    // Sends the accounts queued since the last call to the workers, in batches.
    void weighQueued();
    // Told on the UI thread after results have arrived: arrivals are gathered so that the owner
    // is told at most once per frame interval while batches are still running, and at once
    // when the last one arrives.
    void setOnResults(std::function<void()> onResults);
    // Forgets every strength and every queued account; results still on their way are dropped.
    void clear();

    // Levels, ticket results and dropped tickets held.
    std::size_t size() const;
    // Accounts queued or on their way to the workers.
    std::size_t weighing() const;

private:
    struct KeyHash {
        // The key is already a keyed hash: any eight of its bytes make a good table hash, which
        // an open-addressing table may take as it is.
        using is_avalanching = std::true_type;
        std::size_t operator()(const Key& key) const noexcept {
            std::size_t h;
            std::memcpy(&h, key.data(), sizeof h);
            return h;
        }
    };
    struct State;

    std::optional<std::optional<EntropicStrength>> _find(const Key& key);
    // Tells the owner of results not told yet (a scheduled telling, at once or deferred).
    static void _tell(const std::weak_ptr<State>& weak, bool immediate);

    std::shared_ptr<ErrorReporter> _reporter;
    EntropicFunction _entropic;
    Launcher _launcher;
    std::array<unsigned char, 32> _hashKey{};
    std::shared_ptr<State> _state;
};

}  // namespace kelvaro
