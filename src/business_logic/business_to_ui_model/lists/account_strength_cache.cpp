#include "business_logic/business_to_ui_model/lists/account_strength_cache.h"

#include "foundation/error_reporting.h"

#include <sodium.h>

#include <QFutureWatcher>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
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

void launchOnWorkers(std::function<AccountStrengthCache::BatchResults()> work,
                     std::function<void(AccountStrengthCache::BatchResults)> done) {
    using Results = AccountStrengthCache::BatchResults;
    auto* watcher = new QFutureWatcher<Results>();
    QObject::connect(watcher, &QFutureWatcher<Results>::finished, watcher, [watcher, done = std::move(done)] {
        done(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

// Enough batches to keep every core busy and hand the first results back early, none so
// small that its hand-over costs more than its work.
constexpr std::size_t kSmallestBatch = 64;

std::size_t batchSize(std::size_t queued) {
    const std::size_t batches = std::size_t(std::max(1, QThread::idealThreadCount())) * 2;
    return std::max(kSmallestBatch, (queued + batches - 1) / batches);
}

}  // namespace

struct AccountStrengthCache::State {
    Table current;
    Table previous;
    // Keys queued or being weighed, so that a recomputation meanwhile does not ask again.
    std::unordered_set<Key, KeyHash> onTheirWay;
    std::vector<std::pair<Key, AccountPasswordFields>> queued;
    // Raised by clear(): results of an older generation are dropped.
    std::uint64_t generation = 0;
    bool notifying = false;
    std::function<void()> onResults;
};

AccountStrengthCache::AccountStrengthCache(EntropicFunction entropic, Launcher launcher)
    : _entropic(std::move(entropic)), _launcher(std::move(launcher)), _state(std::make_shared<State>()) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    if (!_entropic) _entropic = estimateEntropicStrength;
    if (!_launcher) _launcher = launchOnWorkers;
    randombytes_buf(_hashKey.data(), _hashKey.size());
}

AccountStrengthCache::~AccountStrengthCache() {
    sodium_memzero(_hashKey.data(), _hashKey.size());
}

AccountStrengthCache::Key AccountStrengthCache::keyOf(const InternetAccountState& account) const {
    crypto_generichash_state state;
    crypto_generichash_init(&state, _hashKey.data(), _hashKey.size(), 16);
    hashText(state, account.password);
    hashText(state, account.login);
    hashText(state, account.name);
    hashNumber(state, account.urls.size());
    for (const QString& url : account.urls) hashText(state, url);
    Key key;
    crypto_generichash_final(&state, key.data(), key.size());
    sodium_memzero(&state, sizeof state);
    return key;
}

std::optional<std::optional<EntropicStrength>> AccountStrengthCache::_find(const Key& key) {
    State& s = *_state;
    if (const auto found = s.current.find(key); found != s.current.end()) return found->second;
    if (const auto found = s.previous.find(key); found != s.previous.end()) {
        const std::optional<EntropicStrength> level = found->second;
        s.current.emplace(key, level);
        return level;
    }
    return std::nullopt;
}

namespace {

DetailedStrength detailed(const std::optional<EntropicStrength>& level, int duplicateCount) {
    if (!level) return DetailedStrength::unknown();
    return {aggregateStrength(*level, duplicateCount), duplicateCount, *level};
}

}  // namespace

std::optional<DetailedStrength> AccountStrengthCache::strengthOf(const Key& key, const InternetAccountState& account,
                                                                 int duplicateCount) {
    if (const auto level = _find(key)) return detailed(*level, duplicateCount);
    State& s = *_state;
    if (s.onTheirWay.insert(key).second)
        s.queued.emplace_back(key, AccountPasswordFields{account.password, account.urls, account.login, account.name});
    return std::nullopt;
}

DetailedStrength AccountStrengthCache::strengthNow(const InternetAccountState& account, int duplicateCount) {
    const Key key = keyOf(account);
    if (const auto level = _find(key)) return detailed(*level, duplicateCount);
    std::optional<EntropicStrength> level;
    try {
        level = _entropic({account.password, account.urls, account.login, account.name});
    } catch (...) {
        reportException(QStringLiteral("_getAccountPasswordStrength"), std::current_exception());
    }
    _state->current.emplace(key, level);
    return detailed(level, duplicateCount);
}

void AccountStrengthCache::startPass() {
    State& s = *_state;
    s.previous = std::move(s.current);
    s.current.clear();
}

void AccountStrengthCache::weighQueued() {
    State& s = *_state;
    if (s.queued.empty()) return;
    auto queued = std::move(s.queued);
    s.queued.clear();
    const std::size_t size = batchSize(queued.size());
    for (std::size_t first = 0; first < queued.size(); first += size) {
        const std::size_t last = std::min(queued.size(), first + size);
        std::vector<Key> keys;
        std::vector<AccountPasswordFields> fields;
        keys.reserve(last - first);
        fields.reserve(last - first);
        for (std::size_t i = first; i < last; ++i) {
            keys.push_back(queued[i].first);
            fields.push_back(std::move(queued[i].second));
        }
        // The worker gets copies and returns values; it never sees this object.
        auto work = [entropic = _entropic, fields = std::move(fields)]() mutable {
            BatchResults results;
            results.reserve(fields.size());
            for (const AccountPasswordFields& account : fields) {
                try {
                    results.emplace_back(entropic(account));
                } catch (...) {
                    results.emplace_back(std::current_exception());
                }
            }
            // The passwords leave the worker with its copies.
            fields.clear();
            return results;
        };
        auto done = [weak = std::weak_ptr<State>(_state), generation = s.generation,
                     keys = std::move(keys)](BatchResults results) {
            const std::shared_ptr<State> state = weak.lock();
            if (!state || state->generation != generation) return;
            for (std::size_t i = 0; i < keys.size() && i < results.size(); ++i) {
                state->onTheirWay.erase(keys[i]);
                std::optional<EntropicStrength> level;
                if (const auto* weighed = std::get_if<EntropicStrength>(&results[i]))
                    level = *weighed;
                else
                    reportException(QStringLiteral("_getAccountPasswordStrength"),
                                    std::get<std::exception_ptr>(results[i]));
                state->current.insert_or_assign(keys[i], level);
            }
            if (state->notifying) return;
            // Results that arrive together are told once, after the last of them.
            state->notifying = true;
            QTimer::singleShot(0, [weak] {
                const std::shared_ptr<State> later = weak.lock();
                if (!later || !later->notifying) return;
                later->notifying = false;
                if (later->onResults) later->onResults();
            });
        };
        _launcher(std::move(work), std::move(done));
    }
}

void AccountStrengthCache::setOnResults(std::function<void()> onResults) {
    _state->onResults = std::move(onResults);
}

void AccountStrengthCache::clear() {
    State& s = *_state;
    ++s.generation;
    s.current.clear();
    s.previous.clear();
    s.onTheirWay.clear();
    s.queued.clear();
    s.notifying = false;
}

std::size_t AccountStrengthCache::size() const {
    return _state->current.size() + _state->previous.size();
}

std::size_t AccountStrengthCache::weighing() const {
    return _state->onTheirWay.size();
}

}  // namespace kelvaro
