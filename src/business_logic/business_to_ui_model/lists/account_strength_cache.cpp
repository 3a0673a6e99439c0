#include "business_logic/business_to_ui_model/lists/account_strength_cache.h"

#include "foundation/background_threads.h"
#include "foundation/report_to.h"

#include <sodium.h>
#include <boost/unordered/unordered_flat_map.hpp>

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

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

void launchOnWorkers(std::function<AccountStrengthCache::BatchResults()> work,
                     std::function<void(AccountStrengthCache::BatchResults)> done) {
    using Results = AccountStrengthCache::BatchResults;
    auto* watcher = new QFutureWatcher<Results>();
    QObject::connect(watcher, &QFutureWatcher<Results>::finished, watcher, [watcher, done = std::move(done)] {
        done(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(runGivingWay(backgroundPool(), std::move(work)));
}

// Enough batches to keep every core busy and hand the first results back early, none so
// small that its hand-over costs more than its work.
constexpr std::size_t kSmallestBatch = 64;

std::size_t batchSize(std::size_t queued) {
    const std::size_t batches = std::size_t(std::max(1, QThread::idealThreadCount())) * 2;
    return std::max(kSmallestBatch, (queued + batches - 1) / batches);
}

// Arrivals are shown at most once per frame interval while more are on their way: each one
// republishes the account list, and screens rebuild what they show from it.
constexpr qint64 kFrameIntervalMs = 16;

using HashKey = std::array<unsigned char, 32>;

AccountStrengthCache::Key keyWith(const HashKey& hashKey, const QString& password, const QString& login,
                                  const QString& name, const QStringList& urls) {
    crypto_generichash_state state;
    crypto_generichash_init(&state, hashKey.data(), hashKey.size(), 16);
    hashText(state, password);
    hashText(state, login);
    hashText(state, name);
    hashNumber(state, urls.size());
    for (const QString& url : urls) hashText(state, url);
    AccountStrengthCache::Key key;
    crypto_generichash_final(&state, key.data(), key.size());
    sodium_memzero(&state, sizeof state);
    return key;
}

// Below this many entries, freeing the table costs less than handing it to a worker.
constexpr std::size_t kPreviousFreedOnAWorkerFrom = 1000;

}  // namespace

struct AccountStrengthCache::State {
    // An entropic level, or none when the estimate failed (the failure value is shown). The
    // entries lie in one block rather than a node each: a large vault's table is made by the UI
    // thread as results arrive and let go by a worker; ten thousand nodes freed there would
    // leave the UI thread's heap ten thousand small blocks to tidy in whichever frame next
    // allocates a large one.
    using Table = boost::unordered_flat_map<Key, std::optional<EntropicStrength>, KeyHash>;
    Table current;
    Table previous;
    // Keys queued or being weighed, so that a recomputation meanwhile does not ask again.
    std::unordered_set<Key, KeyHash> onTheirWay;
    std::vector<Queued> queued;
    // Room a queue started in the current pass makes at once: a vault just opened queues every
    // account, and growing the queue one doubling at a time moved them all several times.
    std::size_t queueRoom = 0;
    void queue(Queued entry) {
        if (queued.empty() && queued.capacity() < queueRoom) queued.reserve(queueRoom);
        queued.push_back(std::move(entry));
    }
    std::size_t unkeyedOnTheirWay = 0;
    Ticket lastTicket = 0;
    // Tickets up to this one were handed out before the last clear(): no result comes for them.
    Ticket lastTicketCleared = 0;
    std::unordered_map<Ticket, TicketResult> ticketResults;
    // Tickets dropped before their result arrived: the result keys nothing for them.
    std::unordered_set<Ticket> droppedTickets;
    // Raised by clear(): results of an older generation are dropped.
    std::uint64_t generation = 0;
    std::size_t batchesOnTheirWay = 0;
    // Results arrived that the owner was not told of yet.
    bool untold = false;
    bool immediateTellScheduled = false;
    bool deferredTellScheduled = false;
    QElapsedTimer sinceTold;
    std::function<void()> onResults;
};

AccountStrengthCache::AccountStrengthCache(std::shared_ptr<ErrorReporter> reporter, EntropicFunction entropic,
                                           Launcher launcher)
    : _reporter(std::move(reporter)),
      _entropic(std::move(entropic)),
      _launcher(std::move(launcher)),
      _state(std::make_shared<State>()) {
    if (!_reporter) throw std::invalid_argument("AccountStrengthCache: no reporter");
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    if (!_entropic) _entropic = estimateEntropicStrength;
    if (!_launcher) _launcher = launchOnWorkers;
    randombytes_buf(_hashKey.data(), _hashKey.size());
}

AccountStrengthCache::~AccountStrengthCache() {
    sodium_memzero(_hashKey.data(), _hashKey.size());
}

AccountStrengthCache::Key AccountStrengthCache::keyOf(const InternetAccountState& account) const {
    return keyWith(_hashKey, account.password, account.login, account.name, account.urls);
}

std::optional<std::optional<EntropicStrength>> AccountStrengthCache::_find(const Key& key) {
    State& s = *_state;
    if (const auto found = s.current.find(key); found != s.current.end()) return found->second;
    // Moved: a level is held once, whichever pass asked for it last.
    if (const auto found = s.previous.find(key); found != s.previous.end()) {
        const std::optional<EntropicStrength> level = found->second;
        s.previous.erase(found);
        s.current.emplace(key, level);
        return level;
    }
    return std::nullopt;
}

DetailedStrength AccountStrengthCache::detailed(const std::optional<EntropicStrength>& level, int duplicateCount) {
    if (!level) return DetailedStrength::unknown();
    return {aggregateStrength(*level, duplicateCount), duplicateCount, *level};
}

std::optional<std::optional<EntropicStrength>> AccountStrengthCache::levelOf(const Key& key, const Account& account) {
    if (auto level = _find(key)) return level;
    State& s = *_state;
    if (s.onTheirWay.insert(key).second) s.queue({key, 0, account});
    return std::nullopt;
}

std::optional<DetailedStrength> AccountStrengthCache::strengthOf(const Key& key, const Account& account,
                                                                 int duplicateCount) {
    if (const auto level = levelOf(key, account)) return detailed(*level, duplicateCount);
    return std::nullopt;
}

bool AccountStrengthCache::knowsNothing() const {
    const State& s = *_state;
    return s.current.empty() && s.previous.empty() && s.onTheirWay.empty();
}

AccountStrengthCache::Ticket AccountStrengthCache::queueUnkeyed(Account account) {
    State& s = *_state;
    const Ticket ticket = ++s.lastTicket;
    s.queue({Key{}, ticket, std::move(account)});
    ++s.unkeyedOnTheirWay;
    return ticket;
}

AccountStrengthCache::Ticket AccountStrengthCache::queueUnkeyed(QueuedAhead ahead) {
    State& s = *_state;
    if (ahead._queued.empty()) return 0;
    const Ticket first = s.lastTicket + 1;
    Ticket ticket = first;
    for (Queued& entry : ahead._queued) entry.ticket = ticket++;
    s.lastTicket = ticket - 1;
    s.unkeyedOnTheirWay += ahead._queued.size();
    if (s.queued.empty())
        s.queued = std::move(ahead._queued);
    else
        std::move(ahead._queued.begin(), ahead._queued.end(), std::back_inserter(s.queued));
    return first;
}

std::optional<AccountStrengthCache::TicketResult> AccountStrengthCache::takeTicket(Ticket ticket) {
    State& s = *_state;
    const auto found = s.ticketResults.find(ticket);
    if (found == s.ticketResults.end()) return std::nullopt;
    const TicketResult result = found->second;
    s.ticketResults.erase(found);
    return result;
}

void AccountStrengthCache::dropTicket(Ticket ticket) {
    State& s = *_state;
    // Its key arrived already, or will: either way nobody takes it.
    if (s.ticketResults.erase(ticket) == 0 && ticket > s.lastTicketCleared) s.droppedTickets.insert(ticket);
}

DetailedStrength AccountStrengthCache::strengthNow(const InternetAccountState& account, int duplicateCount) {
    const Key key = keyOf(account);
    if (const auto level = _find(key)) return detailed(*level, duplicateCount);
    std::optional<EntropicStrength> level;
    try {
        level = _entropic({account.password, account.urls, account.login, account.name});
    } catch (...) {
        reportTo(*_reporter, QStringLiteral("_getAccountPasswordStrength"), std::current_exception());
    }
    _state->current.emplace(key, level);
    return detailed(level, duplicateCount);
}

void AccountStrengthCache::startPass(std::size_t accounts) {
    State& s = *_state;
    s.queueRoom = accounts;
    // The table of the pass before last holds an entry per account: a large vault's is freed on
    // a worker, not in the frame that publishes the list.
    if (s.previous.size() >= kPreviousFreedOnAWorkerFrom) releaseOnWorker(std::exchange(s.previous, {}));
    s.previous = std::move(s.current);
    s.current.clear();
}

void AccountStrengthCache::weighQueued() {
    State& s = *_state;
    if (s.queued.empty()) return;
    // One vector for every batch, each reading its own range of it: nothing is copied out.
    const auto queued = std::make_shared<std::vector<Queued>>(std::move(s.queued));
    s.queued.clear();
    const std::size_t size = batchSize(queued->size());
    for (std::size_t first = 0; first < queued->size(); first += size) {
        const std::size_t last = std::min(queued->size(), first + size);
        // The worker reads the accounts, which nobody changes, and returns values; it never
        // sees this object.
        auto work = [entropic = _entropic, hashKey = _hashKey, queued, first, last]() mutable {
            BatchResults results;
            results.reserve(last - first);
            for (std::size_t i = first; i < last; ++i) {
                Queued& entry = (*queued)[i];
                const InternetAccountState& account = *entry.account;
                const Key key = entry.ticket
                                    ? keyWith(hashKey, account.password, account.login, account.name, account.urls)
                                    : entry.key;
                try {
                    results.push_back({key, entropic({account.password, account.urls, account.login, account.name})});
                } catch (...) {
                    results.push_back({key, std::current_exception()});
                }
                // Let go here, not with the last batch on whichever thread frees it.
                entry.account.reset();
            }
            sodium_memzero(hashKey.data(), hashKey.size());
            return results;
        };
        auto done = [weak = std::weak_ptr<State>(_state), reporter = _reporter, generation = s.generation, queued,
                     first, last](BatchResults results) {
            const std::shared_ptr<State> state = weak.lock();
            if (!state || state->generation != generation) return;
            --state->batchesOnTheirWay;
            for (std::size_t i = 0; i < last - first && i < results.size(); ++i) {
                const Ticket ticket = (*queued)[first + i].ticket;
                const Key& key = results[i].key;
                std::optional<EntropicStrength> level;
                if (const auto* weighed = std::get_if<EntropicStrength>(&results[i].level))
                    level = *weighed;
                else
                    reportTo(*reporter, QStringLiteral("_getAccountPasswordStrength"),
                             std::get<std::exception_ptr>(results[i].level));
                if (ticket) {
                    --state->unkeyedOnTheirWay;
                    if (state->droppedTickets.erase(ticket) == 0)
                        state->ticketResults.insert_or_assign(ticket, TicketResult{key, level});
                } else {
                    state->onTheirWay.erase(key);
                }
                state->current.insert_or_assign(key, level);
            }
            state->untold = true;
            if (state->batchesOnTheirWay == 0 || !state->sinceTold.isValid() ||
                state->sinceTold.elapsed() >= kFrameIntervalMs) {
                if (state->immediateTellScheduled) return;
                // Results that arrive together are told once, after the last of them.
                state->immediateTellScheduled = true;
                QTimer::singleShot(0, [weak] { _tell(weak, true); });
            } else if (!state->deferredTellScheduled && !state->immediateTellScheduled) {
                state->deferredTellScheduled = true;
                const qint64 wait = std::max<qint64>(1, kFrameIntervalMs - state->sinceTold.elapsed());
                QTimer::singleShot(int(wait), [weak] { _tell(weak, false); });
            }
        };
        ++s.batchesOnTheirWay;
        _launcher(std::move(work), std::move(done));
    }
}

void AccountStrengthCache::_tell(const std::weak_ptr<State>& weak, bool immediate) {
    const std::shared_ptr<State> state = weak.lock();
    if (!state) return;
    (immediate ? state->immediateTellScheduled : state->deferredTellScheduled) = false;
    if (!state->untold) return;
    state->untold = false;
    state->sinceTold.start();
    // The owner may replace the callback while it runs.
    const auto onResults = state->onResults;
    if (onResults) onResults();
}

void AccountStrengthCache::setOnResults(std::function<void()> onResults) {
    _state->onResults = std::move(onResults);
}

void AccountStrengthCache::clear() {
    State& s = *_state;
    ++s.generation;
    // A large vault's tables are large blocks, given back to the system by a worker rather than
    // in the frame that locks.
    if (!s.current.empty() || !s.previous.empty())
        releaseOnWorker(std::make_pair(std::exchange(s.current, {}), std::exchange(s.previous, {})));
    s.onTheirWay.clear();
    s.queued.clear();
    s.unkeyedOnTheirWay = 0;
    s.ticketResults.clear();
    s.droppedTickets.clear();
    s.lastTicketCleared = s.lastTicket;
    s.batchesOnTheirWay = 0;
    s.untold = false;
}

std::size_t AccountStrengthCache::size() const {
    return _state->current.size() + _state->previous.size() + _state->ticketResults.size() +
           _state->droppedTickets.size();
}

std::size_t AccountStrengthCache::weighing() const {
    return _state->onTheirWay.size() + _state->unkeyedOnTheirWay;
}

}  // namespace kelvaro
