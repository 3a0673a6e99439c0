#include "business_logic/business_to_ui_model/lists/vault_list_states.h"

#include "business_logic/business_to_ui_model/lists/login_suggestions.h"
#include "foundation/background_threads.h"
#include "foundation/report_to.h"

#include <QFutureWatcher>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace kelvaro {

namespace {

template <class Record, class State, class Make>
std::vector<std::shared_ptr<const State>> convertKeeping(const std::vector<Record>& records,
                                                         list_detail::Converted<Record, State>& last,
                                                         const Make& make) {
    if (records != last.records) {
        last.states.clear();
        last.states.reserve(records.size());
        for (const Record& record : records) last.states.push_back(make(record));
        last.records = records;
    }
    return last.states;
}

}  // namespace

VaultListStates::VaultListStates(StateRoots& roots, VaultListOrchestrator& vaultList,
                                 std::shared_ptr<VaultServices> vaultServices,
                                 std::shared_ptr<ListStateServices> services, std::shared_ptr<ErrorReporter> reporter,
                                 std::shared_ptr<AccountStrengthCache> strengths)
    : _roots(roots),
      _vaultList(vaultList),
      _vaultServices(std::move(vaultServices)),
      _services(std::move(services)),
      _reporter(reporter ? std::move(reporter) : throw std::invalid_argument("VaultListStates: no reporter")),
      _strengths(strengths ? std::move(strengths) : std::make_shared<AccountStrengthCache>(_reporter)),
      _strengthArrivals(0, roots.currentVault.registry()),
      _suggestionsMade(0, roots.currentVault.registry()),
      creditCardListState(
          [this] {
              const CurrentUnlockedState state = _unlocked();
              if (!state.isUnlocked()) _forgetDecryptedValues();
              return state.visit(
                  [this](const auto& unlocked) {
                      return convertKeeping(unlocked.creditCards, _cards,
                                            [](const CreditCardDTO& card) { return CreditCardState::fromDTO(card); });
                  },
                  CreditCardList{});
          },
          {roots.currentVault.cascadeIdx(), roots.vaultStateUpdateCounter.cascadeIdx()}, {},
          roots.currentVault.registry()),
      ibanListState(
          [this] {
              const CurrentUnlockedState state = _unlocked();
              if (!state.isUnlocked()) _forgetDecryptedValues();
              return state.visit(
                  [this](const auto& unlocked) {
                      return convertKeeping(unlocked.ibans, _ibans,
                                            [](const IbanDTO& iban) { return IbanState::fromDTO(iban); });
                  },
                  IbanList{});
          },
          {roots.currentVault.cascadeIdx(), roots.vaultStateUpdateCounter.cascadeIdx()}, {},
          roots.currentVault.registry()),
      secureCodeListState(
          [this] { return _unlocked().visit([](const auto& state) { return state.secureCodes; }, SecureCodeList{}); },
          {roots.currentVault.cascadeIdx(), roots.vaultStateUpdateCounter.cascadeIdx()}, {},
          roots.currentVault.registry()),
      internetAccountListState(
          [this] { return _computeInternetAccounts(); },
          {roots.currentVault.cascadeIdx(), roots.vaultStateUpdateCounter.cascadeIdx(), _strengthArrivals.cascadeIdx()},
          {}, roots.currentVault.registry()),
      connectorAccountListState(
          [this] {
              return _unlocked().visit([](const auto& state) { return state.connectorAccounts; },
                                       ConnectorAccountList{});
          },
          {roots.currentVault.cascadeIdx(), roots.vaultStateUpdateCounter.cascadeIdx()}, {},
          roots.currentVault.registry()),
      folderListState(
          [this] { return _unlocked().visit([](const auto& state) { return state.folders; }, FolderStateList{}); },
          {roots.currentVault.cascadeIdx(), roots.vaultStateUpdateCounter.cascadeIdx()}, {},
          roots.currentVault.registry()),
      trustedContactListState(
          [this] {
              const CurrentUnlockedState state = _unlocked();
              if (!state.isUnlocked()) _forgetDecryptedValues();
              if (!state.perso) {
                  _contacts = {};
                  return TrustedContactList{};
              }
              return convertKeeping(state.perso->trustedContacts, _contacts, [](const TrustedContactDTO& contact) {
                  return TrustedContactState::fromState(contact);
              });
          },
          {roots.currentVault.cascadeIdx(), roots.vaultStateUpdateCounter.cascadeIdx()}, {},
          roots.currentVault.registry()),
      warningBadgeState([this] { return _computeWarningBadge(); },
                        {roots.currentVault.cascadeIdx(), trustedContactListState.cascadeIdx(),
                         roots.vaultStateUpdateCounter.cascadeIdx()},
                        false, roots.currentVault.registry()),
      currentVaultDescriptionState([this] { return _computeDescription(); },
                                   {roots.currentVault.cascadeIdx(), vaultList.cascadeIdx()}, std::nullopt,
                                   roots.currentVault.registry()),
      currentVaultNameState(
          [this] {
              const auto& description = currentVaultDescriptionState.value();
              if (!description) return QString();
              if (const auto* perso = std::get_if<PersoVaultPublicDescription>(&*description)) return perso->name;
              const auto& pro = std::get<ProVaultPublicDescription>(*description);
              return pro.config.bankName + QStringLiteral(" - ") + pro.email;
          },
          {currentVaultDescriptionState.cascadeIdx(), vaultList.cascadeIdx()}, QString(),
          roots.currentVault.registry()),
      loginSuggestionsState([this] { return _computeLoginSuggestions(); },
                            {internetAccountListState.cascadeIdx(), connectorAccountListState.cascadeIdx(),
                             _suggestionsMade.cascadeIdx()},
                            QStringList{}, roots.currentVault.registry()) {
    _strengths->setOnResults([this] { _strengthArrivals.setValue(_strengthArrivals.value() + 1); });
    internetAccountListState.letReplacedGoOnWorker();
    loginSuggestionsState.letReplacedGoOnWorker();
}

VaultListStates::~VaultListStates() {
    // The cache may outlive the lists; results arriving later reach nobody.
    _strengths->setOnResults({});
    // What waits for the next turn would stay queued, accounts and all, in a cache nobody reads.
    if (_weighingPending) _strengths->weighQueued();
}

void VaultListStates::_forgetDecryptedValues() {
    // Assigned `{}`, a vector keeps its buffer (that is an assignment of an empty list): the
    // entries' keys would stay in it. A large vault's entries and suggestions' inputs, made by the
    // worker that opened it, go back to that worker's heap: freed here, their blocks would
    // have the UI thread tidy that heap, milliseconds for a large vault. A worker lets them go,
    // right after.
    if (!_entries.empty()) releaseOnWorker(std::exchange(_entries, {}));
    if (_suggestionInputs) releaseOnWorker(std::exchange(_suggestionInputs, nullptr));
    _accountsSource = {};
    _waiting.clear();
    _cards = {};
    _ibans = {};
    _contacts = {};
    _suggestionMemo.reset();
    _suggestionInputsAhead.reset();
    _suggestionsVault.reset();
    _suggestionsSource = {};
    _suggestionJob.reset();
    _reportedMalformed.clear();
    _strengths->clear();
}

CurrentUnlockedState VaultListStates::_unlocked() const {
    return readUnlockedState(_roots.currentVault.value(), *_vaultServices, *_services);
}

namespace {

// With the weighed fields, every field of an account.
bool sameOtherShownFields(const InternetAccountState& a, const InternetAccountState& b) {
    using Cache = AccountStrengthCache;
    return Cache::sameText(a.id, b.id) && Cache::sameText(a.parentID, b.parentID) &&
           a.isOneElementSharedVault == b.isOneElementSharedVault && a.note.has_value() == b.note.has_value() &&
           (!a.note || Cache::sameText(*a.note, *b.note)) && a.totp == b.totp;
}

}  // namespace

std::optional<DetailedStrength> VaultListStates::_knownStrength(
    AccountEntry& entry, const std::shared_ptr<const InternetAccountState>& account, const CurrentVault& vault,
    bool mayHashHere) {
    if (!entry.level() && !entry.key() && entry.ticket()) {
        const std::optional<AccountStrengthCache::TicketResult> result = _strengths->takeTicket(entry.ticket());
        if (!result) return std::nullopt;  // still on its way
        entry.setKey(result->key);
        entry.setLevel(result->level);
    }
    std::optional<std::optional<EntropicStrength>> level = entry.level();
    if (!level) {
        if (!entry.key()) {
            if (!mayHashHere) {
                entry.setTicket(_strengths->queueUnkeyed(account));
                return std::nullopt;
            }
            entry.setKey(_strengths->keyOf(*account));
        }
        level = _strengths->levelOf(*entry.key(), account);
        if (!level) return std::nullopt;
        entry.setLevel(*level);
    }
    // The reuse count is read only for accounts whose level is known.
    const int duplicates = _duplicateCount(*account, vault);
    return AccountStrengthCache::detailed(*level, duplicates);
}

namespace {

// Strengths shown by one task at most: each one reads its account's reuse count and changes a
// row downstream, and thousands of results arrive together when a large vault opens. The others
// are shown in the next turn of the loop.
constexpr std::size_t kArrivalsPerTask = 1500;

}  // namespace

InternetAccountList VaultListStates::_takeArrivedStrengths(const CurrentVault& vault) {
    InternetAccountList::Items list = internetAccountListState.value().items();
    std::vector<Waiting> stillWaiting;
    std::size_t taken = 0;
    std::size_t next = 0;
    for (; next < _waiting.size() && taken < kArrivalsPerTask; ++next) {
        const Waiting& waiting = _waiting[next];
        AccountEntry& entry = _entries[waiting.index];
        const std::optional<DetailedStrength> strength = _knownStrength(entry, entry.shown, vault, true);
        if (!strength) {
            stillWaiting.push_back(waiting);
            continue;
        }
        list[waiting.index].strength = *strength;
        ++taken;
    }
    if (next < _waiting.size()) {
        stillWaiting.insert(stillWaiting.end(), _waiting.begin() + std::ptrdiff_t(next), _waiting.end());
        QTimer::singleShot(0, [this, alive = std::weak_ptr<int>(_alive)] {
            if (alive.lock()) _strengthArrivals.setValue(_strengthArrivals.value() + 1);
        });
    }
    _strengths->weighQueued();
    _waiting = std::move(stillWaiting);
    return InternetAccountList(std::move(list));
}

VaultListStates::AccountEntry* VaultListStates::_previousEntryOf(
    const InternetAccountState& account, std::vector<AccountEntry>& previous, std::size_t& next,
    std::optional<std::unordered_map<QString, std::size_t>>& byId) {
    // A list made anew (a vault just opened): no account's id is read.
    if (previous.empty()) return nullptr;
    // A fold keeps the order of the accounts: the next one is almost always the one.
    if (next < previous.size() && previous[next].shown &&
        AccountStrengthCache::sameText(previous[next].shown->id, account.id))
        return &previous[next++];
    if (!byId) {
        byId.emplace();
        byId->reserve(previous.size());
        for (std::size_t i = 0; i < previous.size(); ++i)
            if (previous[i].shown) byId->emplace(previous[i].shown->id, i);
    }
    const auto found = byId->find(account.id);
    // An id repeated in a damaged log matches its first place only.
    if (found == byId->end() || !previous[found->second].shown) return nullptr;
    next = found->second + 1;
    return &previous[found->second];
}

namespace {

// From this many accounts on, the weighings queued by the recomputation of a list already shown
// start in the next turn of the loop: handing them to the workers (and, after a quiet while,
// starting the workers' threads) would lengthen the task that shows a large vault's new list
// by a good part of a millisecond.
constexpr std::size_t kWeighingsStartedLaterFrom = 2000;

// Keys made on the UI thread by one recomputation at most: past them, the workers make the keys
// with the levels, so that a fold that changed thousands of accounts (a synchronisation that
// renamed them) does not hash every one of them here.
constexpr int kKeysMadeHereAtMost = 128;

// The passwords of the accounts that came, went or changed since the last list: only theirs
// can be used by another number of accounts now. Held for one recomputation only.
class ChangedPasswords {
public:
    void add(const QString& password) {
        if (!password.isEmpty()) _passwords.push_back(password);
    }
    std::size_t size() const { return _passwords.size(); }
    void seal() {
        std::sort(_passwords.begin(), _passwords.end(), [](const QString& a, const QString& b) { return _less(a, b); });
        for (const QString& password : _passwords)
            if (password.size() < kLengths) _lengths[std::size_t(password.size())] = true;
    }
    // Without reading the password when no changed one has its length.
    bool mayHold(qsizetype length) const { return length >= kLengths || _lengths[std::size_t(length)]; }
    bool contains(const QString& password) const {
        const auto found = std::lower_bound(_passwords.begin(), _passwords.end(), password,
                                            [](const QString& a, const QString& b) { return _less(a, b); });
        return found != _passwords.end() && AccountStrengthCache::sameText(*found, password);
    }

private:
    static constexpr qsizetype kLengths = 256;
    static bool _less(const QString& a, const QString& b) {
        if (a.size() != b.size()) return a.size() < b.size();
        return std::memcmp(a.constData(), b.constData(), std::size_t(a.size()) * sizeof(QChar)) < 0;
    }
    std::vector<QString> _passwords;
    std::array<bool, kLengths> _lengths{};
};

bool sameAccount(const std::weak_ptr<const InternetAccountState>& kept,
                 const std::shared_ptr<const InternetAccountState>& account) {
    return !kept.owner_before(account) && !account.owner_before(kept);
}

}  // namespace

InternetAccountList VaultListStates::_computeInternetAccounts() {
    const auto& vault = _roots.currentVault.value();
    const CurrentUnlockedState state = _unlocked();
    // A list made ahead for a state that is gone can match nothing.
    if (_accountsAhead && _accountsAhead->_source.expired()) _accountsAhead.reset();
    if (!vault || !state.isUnlocked()) {
        _forgetDecryptedValues();
        return {};
    }
    // The same state: only strengths can have arrived.
    if (_accountsSource.is(state)) return _takeArrivedStrengths(*vault);
    if (_accountsAhead && _entries.empty() && _strengths->knowsNothing() &&
        (state.pro ? StateIdentity::sameOwner(_accountsAhead->_source, state.pro)
                   : StateIdentity::sameOwner(_accountsAhead->_source, state.perso)))
        return _takeAccountsAhead(state);
    const InternetAccountStates& accounts = state.pro ? state.pro->internetAccounts : state.perso->internetAccounts;
    // The list as last published, in the order of the entries: a kept entry keeps its strength.
    const InternetAccountList& previousList = internetAccountListState.value();
    _strengths->startPass(accounts.size());
    // A vault just opened: no key can be found, so the workers make them.
    const bool hashHere = !_strengths->knowsNothing();
    std::vector<AccountEntry> previous = std::exchange(_entries, {});
    const auto previousStrength = [&](const AccountEntry& entry) -> std::optional<DetailedStrength> {
        const std::size_t at = std::size_t(&entry - previous.data());
        if (previousList.size() != previous.size() || previousList[at].account != entry.shown) return std::nullopt;
        return previousList[at].strength;
    };
    // The accounts the fold made anew, found by identity alone (a fold that follows the log
    // keeps the others), and their passwords, old and new. Past a quarter of the list, every
    // count is read again rather than the passwords sorted.
    ChangedPasswords changed;
    bool everyCountMayChange = false;
    {
        const std::size_t limit = accounts.size() / 4 + 16;
        auto changedBefore = [&](std::size_t j) {
            if (previous[j].shown) changed.add(previous[j].shown->password);
        };
        auto changedNow = [&](std::size_t i) { changed.add(accounts[i]->password); };
        std::size_t i = 0, j = 0;
        while (i < accounts.size() && j < previous.size() && !everyCountMayChange) {
            if (sameAccount(previous[j].source, accounts[i])) {
                ++i, ++j;
            } else if (j + 1 < previous.size() && sameAccount(previous[j + 1].source, accounts[i])) {
                changedBefore(j++);  // removed
            } else if (i + 1 < accounts.size() && sameAccount(previous[j].source, accounts[i + 1])) {
                changedNow(i++);  // added
            } else {
                // Made anew in its place (renamed, moved to another folder…): the counts change
                // only when the password did.
                if (!previous[j].shown ||
                    !AccountStrengthCache::sameText(previous[j].shown->password, accounts[i]->password)) {
                    changedBefore(j);
                    changedNow(i);
                }
                ++i, ++j;
            }
            everyCountMayChange = changed.size() > limit;
        }
        everyCountMayChange = everyCountMayChange || (accounts.size() - i) + (previous.size() - j) > limit;
        for (; i < accounts.size() && !everyCountMayChange; ++i) changedNow(i);
        for (; j < previous.size() && !everyCountMayChange; ++j) changedBefore(j);
        changed.seal();
    }
    _entries.clear();
    _entries.reserve(accounts.size());
    _waiting.clear();
    _waiting.reserve(accounts.size());
    std::size_t next = 0;
    std::optional<std::unordered_map<QString, std::size_t>> byId;  // made at the first account out of order
    int keysMadeHere = 0;
    InternetAccountList::Items list;
    list.reserve(accounts.size());
    for (const auto& account : accounts) {
        // The very account the entry was made for, its level known and its reuse count the
        // same: the entry stands with its strength, and the account is not even read.
        if (next < previous.size() && sameAccount(previous[next].source, account) && previous[next].shown) {
            AccountEntry& kept = previous[next];
            const bool known = kept.passwordLength() == 0 || kept.level().has_value();
            const bool recount = kept.passwordLength() > 0 &&
                                 (everyCountMayChange ||
                                  (changed.mayHold(kept.passwordLength()) && changed.contains(account->password)));
            const std::optional<DetailedStrength> strength = previousStrength(kept);
            if (known && !recount && strength.has_value() == (kept.passwordLength() > 0)) {
                ++next;
                list.push_back({kept.shown, strength});
                _entries.push_back(std::move(kept));
                continue;
            }
        }
        AccountEntry entry(account);
        AccountEntry* const before = _previousEntryOf(*account, previous, next, byId);
        const bool samePassword = before && AccountStrengthCache::sameWeighedFields(*before->shown, *account);
        if (samePassword)
            entry.takeStrengthOf(*before);
        else if (before && before->ticket())
            _strengths->dropTicket(before->ticket());
        const bool withPassword = account->hasPassword();
        const bool makesKey = withPassword && !entry.key() && !entry.level() && !entry.ticket();
        const bool keyHere = hashHere && (!makesKey || keysMadeHere < kKeysMadeHereAtMost);
        if (makesKey && keyHere) ++keysMadeHere;
        const std::optional<DetailedStrength> strength =
            withPassword ? _knownStrength(entry, account, *vault, keyHere) : std::nullopt;
        // A fold may make an account anew: one whose fields are all as they were keeps the
        // object shown before, so the screens see the same account and keep what they derived
        // from it. An account not weighed yet shows without a badge.
        if (samePassword && sameOtherShownFields(*before->shown, *account))
            entry.shown = std::move(before->shown);
        else
            entry.shown = account;
        if (before) before->shown.reset();  // taken
        if (withPassword && !strength) _waiting.push_back({list.size()});
        list.push_back({entry.shown, strength});
        _entries.push_back(std::move(entry));
    }
    // Accounts gone, or repeating an id already taken: a weighing on its way is no longer theirs.
    for (const AccountEntry& gone : previous)
        if (gone.shown && gone.ticket()) _strengths->dropTicket(gone.ticket());
    if (!previous.empty() && accounts.size() >= kWeighingsStartedLaterFrom)
        _weighQueuedNextTurn();
    else
        _strengths->weighQueued();
    _accountsSource = StateIdentity(state);
    return InternetAccountList(std::move(list));
}

void VaultListStates::_weighQueuedNextTurn() {
    if (_weighingPending) return;
    _weighingPending = true;
    QTimer::singleShot(0, [this, alive = std::weak_ptr<int>(_alive)] {
        if (!alive.lock()) return;
        _weighingPending = false;
        _strengths->weighQueued();
    });
}

VaultListStates::AccountsMadeAhead VaultListStates::makeAccountsAhead(std::weak_ptr<const void> source,
                                                                      const InternetAccountStates& accounts,
                                                                      InternetAccountList list,
                                                                      const ConnectorAccountList& connectorAccounts) {
    // As a list computed with no earlier entry and no strength known: each account shown
    // without strength, and those with a password queued unkeyed, in list order.
    AccountsMadeAhead made;
    made._source = std::move(source);
    made._list = std::move(list);
    // What stays while the vault is shown (the suggestions' inputs, the entries) is placed in the
    // heap before what goes once the strengths arrive (the waiting, the queue): a block that
    // stays above those would keep the worker's heap from shrinking when they go.
    InternetAccountStates suggested;
    suggested.reserve(accounts.size());
    made._entries.reserve(accounts.size());
    made._waiting.reserve(accounts.size());
    made._queued.reserve(accounts.size());
    for (const auto& account : accounts) {
        AccountEntry entry(account);
        entry.shown = account;
        if (account->hasPassword()) {
            made._waiting.push_back({made._entries.size()});
            made._queued.add(account);
        }
        made._entries.push_back(std::move(entry));
    }
    suggested.assign(accounts.begin(), accounts.end());
    made._suggestionInputs =
        std::make_shared<const SuggestionInputs>(SuggestionInputs{std::move(suggested), connectorAccounts});
    return made;
}

void VaultListStates::offerAccounts(AccountsMadeAhead made) {
    _accountsAhead = std::move(made);
}

void VaultListStates::forgetAccountsAhead() {
    _accountsAhead.reset();
}

InternetAccountList VaultListStates::_takeAccountsAhead(const CurrentUnlockedState& state) {
    AccountsMadeAhead made = std::move(*_accountsAhead);
    _accountsAhead.reset();
    _strengths->startPass(made._entries.size());
    // The tickets follow one another in the order of the waiting accounts.
    AccountStrengthCache::Ticket ticket = _strengths->queueUnkeyed(std::move(made._queued));
    for (const Waiting& waiting : made._waiting) made._entries[waiting.index].setTicket(ticket++);
    _entries = std::move(made._entries);
    _waiting = std::move(made._waiting);
    _suggestionInputsAhead = std::move(made._suggestionInputs);
    _strengths->weighQueued();
    _accountsSource = StateIdentity(state);
    return std::move(made._list);
}

namespace {

// From this many logins and connector accounts on, suggestions are made on a worker.
constexpr std::size_t kSuggestionsOnAWorkerFrom = 2000;

struct MadeSuggestions {
    QStringList suggestions;
    // Reported on the UI thread once the suggestions are taken.
    std::vector<std::pair<const ConnectorAccountState*, std::exception_ptr>> malformed;
};

}  // namespace

struct VaultListStates::SuggestionJob {
    // Shared with the worker: the accounts of a large vault are not copied for it.
    std::shared_ptr<const SuggestionInputs> inputs;
    std::optional<MadeSuggestions> made;
    QFutureWatcher<MadeSuggestions>* watcher = nullptr;
    ~SuggestionJob() {
        // Its result, should the worker still run, goes nowhere.
        if (watcher) watcher->deleteLater();
    }
};

bool VaultListStates::SuggestionInputs::operator==(const SuggestionInputs& other) const {
    return connectorAccounts == other.connectorAccounts && accounts.size() == other.accounts.size() &&
           std::equal(accounts.begin(), accounts.end(), other.accounts.begin(), [](const auto& a, const auto& b) {
               return a == b || AccountStrengthCache::sameText(a->login, b->login);
           });
}

namespace {

// The very accounts the list shows, whatever their strengths.
bool sameAccounts(const InternetAccountStates& accounts, const InternetAccountList& shown) {
    return accounts.size() == shown.size() &&
           std::equal(accounts.begin(), accounts.end(), shown.begin(),
                      [](const auto& account, const ShownInternetAccount& entry) { return account == entry.account; });
}

}  // namespace

std::shared_ptr<const VaultListStates::SuggestionInputs> VaultListStates::_currentSuggestionInputs(
    const InternetAccountList& accounts, const ConnectorAccountList& connectorAccounts) {
    const auto holdsThese = [&](const std::shared_ptr<const SuggestionInputs>& inputs) {
        return inputs && sameAccounts(inputs->accounts, accounts) && inputs->connectorAccounts == connectorAccounts;
    };
    const std::shared_ptr<const SuggestionInputs> ahead = std::exchange(_suggestionInputsAhead, nullptr);
    if (_suggestionJob && holdsThese(_suggestionJob->inputs)) return _suggestionJob->inputs;
    if (holdsThese(ahead)) return ahead;
    InternetAccountStates states;
    states.reserve(accounts.size());
    for (const ShownInternetAccount& entry : accounts) states.push_back(entry.account);
    return std::make_shared<const SuggestionInputs>(SuggestionInputs{std::move(states), connectorAccounts});
}

QStringList VaultListStates::_computeLoginSuggestions() {
    _suggestionMemo.reset();
    const InternetAccountList& accounts = internetAccountListState.value();
    const ConnectorAccountList& connectorAccounts = connectorAccountListState.value();
    if (_suggestionInputs && !_suggestionJob && _suggestionsSource.isUnlocked &&
        _suggestionsSource == _accountsSource && _suggestionInputs->connectorAccounts == connectorAccounts)
        return loginSuggestionsState.value();
    const auto& vault = _roots.currentVault.value();
    // The very accounts the suggestions shown were made from (a fold that changed no account):
    // the same logins, whichever vault they are in, give the same suggestions.
    if (_suggestionInputs && !_suggestionJob && sameAccounts(_suggestionInputs->accounts, accounts) &&
        _suggestionInputs->connectorAccounts == connectorAccounts) {
        _suggestionsVault = vault;
        _suggestionsSource = _accountsSource;
        return loginSuggestionsState.value();
    }
    std::shared_ptr<const SuggestionInputs> inputs = _currentSuggestionInputs(accounts, connectorAccounts);
    const auto sameAs = [&inputs](const std::shared_ptr<const SuggestionInputs>& other) {
        return other == inputs || *other == *inputs;
    };
    if (_suggestionInputs && sameAs(_suggestionInputs)) {
        _suggestionInputs = std::move(inputs);  // the latest accounts shown
        _suggestionsSource = _accountsSource;
        return loginSuggestionsState.value();
    }
    if (inputs->accounts.size() + inputs->connectorAccounts.size() < kSuggestionsOnAWorkerFrom) {
        _suggestionJob.reset();
        QStringList made = loginSuggestions(inputs->accounts, connectorAccounts,
                                            [this](const ConnectorAccountState& account, std::exception_ptr error) {
                                                _onMalformedAccountData(account, std::move(error));
                                            });
        _suggestionInputs = std::move(inputs);
        _suggestionsVault = vault;
        _suggestionsSource = _accountsSource;
        return made;
    }
    if (_suggestionJob && sameAs(_suggestionJob->inputs) && _suggestionJob->made) {
        const std::shared_ptr<SuggestionJob> job = std::move(_suggestionJob);
        for (const auto& [account, error] : job->made->malformed) _onMalformedAccountData(*account, error);
        _suggestionInputs = std::move(inputs);
        _suggestionsVault = vault;
        _suggestionsSource = _accountsSource;
        return job->made->suggestions;
    }
    if (!_suggestionJob || !sameAs(_suggestionJob->inputs)) _startSuggestionJob(std::move(inputs));
    // Meanwhile the vault's earlier suggestions stay; another vault's never show.
    if (_suggestionsVault == vault) return loginSuggestionsState.unchanged();
    // None are shown now: what was last made is not what shows, so no later change may keep it.
    _suggestionInputs.reset();
    _suggestionsVault.reset();
    return {};
}

void VaultListStates::_startSuggestionJob(std::shared_ptr<const SuggestionInputs> inputs) {
    auto job = std::make_shared<SuggestionJob>();
    job->inputs = std::move(inputs);
    // The states are immutable: the worker reads them through the job's inputs.
    auto work = [inputs = job->inputs] {
        MadeSuggestions made;
        made.suggestions = loginSuggestions(inputs->accounts, inputs->connectorAccounts,
                                            [&made](const ConnectorAccountState& account, std::exception_ptr e) {
                                                made.malformed.emplace_back(&account, std::move(e));
                                            });
        return made;
    };
    job->watcher = new QFutureWatcher<MadeSuggestions>();
    QObject::connect(job->watcher, &QFutureWatcher<MadeSuggestions>::finished, job->watcher,
                     [this, weak = std::weak_ptr<SuggestionJob>(job)] {
                         const std::shared_ptr<SuggestionJob> finished = weak.lock();
                         if (!finished || finished != _suggestionJob) return;
                         finished->made = finished->watcher->result();
                         std::exchange(finished->watcher, nullptr)->deleteLater();
                         _suggestionsMade.setValue(_suggestionsMade.value() + 1);
                     });
    _suggestionJob = job;
    job->watcher->setFuture(runGivingWay(backgroundPool(), std::move(work)));
}

int VaultListStates::_duplicateCount(const InternetAccountState& account, const CurrentVault& vault) const {
    // The count includes the account itself. A count that lags behind the state (0) must not
    // show as a negative number of duplicates.
    const int occurrences =
        _services->passwordOccurrencesCount ? _services->passwordOccurrencesCount(vault, account.password) : 0;
    return std::max(0, occurrences - 1);
}

DetailedStrength VaultListStates::_getAccountStrength(const InternetAccountState& account, const CurrentVault& vault) {
    return _strengths->strengthNow(account, _duplicateCount(account, vault));
}

bool VaultListStates::_computeWarningBadge() const {
    try {
        const auto& vault = _roots.currentVault.value();
        if (!vault || vault->isPro) return false;
        const TrustedContactList& contacts = trustedContactListState.value();
        if (contacts.empty()) return true;
        const auto none = [&](const bool TrustedContactState::*held) {
            return std::none_of(contacts.begin(), contacts.end(), [&](const auto& c) { return (*c).*held; });
        };
        if (none(&TrustedContactState::hasMyDataBackup)) return true;
        if (!_vaultServices->hasPassword) throw std::logic_error("the personal vaults are not installed");
        return _vaultServices->hasPassword(vault->index) && none(&TrustedContactState::hasMyMasterPasswordBackup);
    } catch (...) {
        // An orchestrator that cannot answer yet shows no badge.
        return false;
    }
}

std::optional<VaultPublicDescription> VaultListStates::_computeDescription() const {
    const auto& vault = _roots.currentVault.value();
    if (!vault) return std::nullopt;
    for (const VaultPublicDescription& description : _vaultList.value()) {
        const bool isPro = std::holds_alternative<ProVaultPublicDescription>(description);
        if (isPro == vault->isPro && vaultIndexOf(description) == vault->index) return description;
    }
    return std::nullopt;
}

void VaultListStates::_onMalformedAccountData(const ConnectorAccountState& account, std::exception_ptr error) {
    std::size_t dataHash = 0;
    for (const auto& field : account.accountData) dataHash = dataHash * 31 + field.hash();
    const QPair<QString, std::size_t> key(account.id, dataHash);
    if (_reportedMalformed.contains(key)) return;
    _reportedMalformed.insert(key);
    reportTo(*_reporter, QStringLiteral("extractEmails"), std::move(error));
}

}  // namespace kelvaro
