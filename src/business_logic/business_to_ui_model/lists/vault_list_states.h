#pragma once
// The lists of the current vault that screens read (cards, IBANs, codes, accounts with their
// strength, connector accounts, folders, trusted contacts), the contacts tab's warning badge,
// the vault's description and name and the login suggestions, each a cascade value that
// follows both a change of the open vault and any change of a vault's state. Beside them, the
// look-ups of one element: find… and get… read once (stories); use… are screen hooks that
// observe what they read when given a HookListener.
//
// Every list is empty while no vault is open or while the open vault is locked.

#include "business_logic/business_state/element_states/payment_element.h"
#include "business_logic/business_state/element_states/trusted_contact_state.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/business_to_ui_model/lists/account_strength_cache.h"
#include "business_logic/business_to_ui_model/lists/hook_listener.h"
#include "business_logic/business_to_ui_model/lists/list_state_services.h"
#include "business_logic/business_to_ui_model/lists/shown_internet_account.h"
#include "business_logic/external_models/elements/credit_card_dto.h"
#include "business_logic/external_models/elements/iban_dto.h"
#include "business_logic/external_models/perso_server/trusted_contact_data.h"
#include "foundation/cascade_value_notifier.h"

#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kelvaro {

using CreditCardList = std::vector<std::shared_ptr<const CreditCardState>>;
using IbanList = std::vector<std::shared_ptr<const IbanState>>;
using SecureCodeList = std::vector<std::shared_ptr<const SecureCodeState>>;
using ConnectorAccountList = std::vector<std::shared_ptr<const ConnectorAccountState>>;
using FolderStateList = std::vector<std::shared_ptr<const FolderState>>;
using TrustedContactList = std::vector<std::shared_ptr<const TrustedContactState>>;

namespace list_detail {
template <class Record, class State>
struct Converted {
    std::vector<Record> records;
    std::vector<std::shared_ptr<const State>> states;
};
}  // namespace list_detail

class VaultListStates {
public:
    // Failures and look-ups of missing elements go to the device's reporter (required:
    // std::invalid_argument without one). Without strengths, a cache of its own.
    VaultListStates(StateRoots& roots, VaultListOrchestrator& vaultList, std::shared_ptr<VaultServices> vaultServices,
                    std::shared_ptr<ListStateServices> services, std::shared_ptr<ErrorReporter> reporter,
                    std::shared_ptr<AccountStrengthCache> strengths = nullptr);
    ~VaultListStates();
    VaultListStates(const VaultListStates&) = delete;
    VaultListStates& operator=(const VaultListStates&) = delete;

private:
    // Declared first: the values below compute at registration.
    StateRoots& _roots;
    VaultListOrchestrator& _vaultList;
    std::shared_ptr<VaultServices> _vaultServices;
    std::shared_ptr<ListStateServices> _services;
    std::shared_ptr<ErrorReporter> _reporter;
    std::shared_ptr<AccountStrengthCache> _strengths;
    // Which state a result was made from, without holding it: a replaced state goes when its
    // owner lets it go, not at the next recomputation here.
    struct StateIdentity {
        std::weak_ptr<const PersoVaultStateUnlocked> perso;
        std::weak_ptr<const ProVaultStateUnlocked> pro;
        bool isUnlocked = false;
        StateIdentity() = default;
        explicit StateIdentity(const CurrentUnlockedState& state)
            : perso(state.perso), pro(state.pro), isUnlocked(state.isUnlocked()) {}
        // Held weakly, a state's identity cannot pass to another state made later.
        bool is(const CurrentUnlockedState& state) const {
            return isUnlocked == state.isUnlocked() && sameOwner(perso, state.perso) && sameOwner(pro, state.pro);
        }
        bool operator==(const StateIdentity& other) const {
            return isUnlocked == other.isUnlocked && sameOwner(perso, other.perso) && sameOwner(pro, other.pro);
        }
        template <class A, class B>
        static bool sameOwner(const A& a, const B& b) {
            return !a.owner_before(b) && !b.owner_before(a);
        }
    };
    // Changed when weighed strengths arrive, so that the account list takes them.
    CascadeValueNotifier<int> _strengthArrivals;
    // Tells the arrivals left for the next turn of the loop whether this object still exists.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
    // The weighings queued by a large vault's recomputation, started in the next turn (once).
    bool _weighingPending = false;
    void _weighQueuedNextTurn();
    // Changed when login suggestions made on a worker are ready.
    CascadeValueNotifier<int> _suggestionsMade;
    // What the list knows of each account it shows, in list order: the account object shown and
    // how far its weighing went (the strength itself is in the list, beside the account). An
    // account folded anew with all its fields as they were keeps the object shown before, so a
    // vault-state change elsewhere leaves its entry equal and nothing downstream is rebuilt for
    // it; it also keeps its level (or its key, or the ticket of a weighing still running), so
    // that nothing is hashed, looked up or weighed again.
    // A fold that kept an account's state (the same object) lets its entry be kept without
    // reading the account at all, unless the reuse count of its password may have changed.
    // One per account of the list, so laid out small: the key and the ticket, which an account
    // never has both of, share their bytes, and the level takes one.
    class AccountEntry {
    public:
        explicit AccountEntry(const std::shared_ptr<const InternetAccountState>& account)
            : source(account),
              _passwordLength(std::uint32_t(std::min<qsizetype>(account->password.size(), UINT32_MAX))) {}

        // The state's account, or an earlier one whose fields all read the same.
        std::shared_ptr<const InternetAccountState> shown;
        // The state's account the entry was made for, held weakly: identity only.
        std::weak_ptr<const InternetAccountState> source;

        // Past four thousand million characters, the length reads as that many.
        std::uint32_t passwordLength() const { return _passwordLength; }
        std::optional<AccountStrengthCache::Key> key() const {
            if (_keyed != Keyed::key) return std::nullopt;
            return _keyOrTicket;
        }
        void setKey(const AccountStrengthCache::Key& key) {
            _keyOrTicket = key;
            _keyed = Keyed::key;
        }
        // 0 when none.
        AccountStrengthCache::Ticket ticket() const {
            AccountStrengthCache::Ticket ticket = 0;
            if (_keyed == Keyed::ticket) std::memcpy(&ticket, _keyOrTicket.data(), sizeof ticket);
            return ticket;
        }
        void setTicket(AccountStrengthCache::Ticket ticket) {
            _keyOrTicket = {};
            std::memcpy(_keyOrTicket.data(), &ticket, sizeof ticket);
            _keyed = ticket ? Keyed::ticket : Keyed::none;
        }
        // Once known; none inside when the estimate failed.
        std::optional<std::optional<EntropicStrength>> level() const {
            if (_level == kNotWeighed) return std::nullopt;
            if (_level == kFailed) return std::optional<EntropicStrength>();
            return std::optional<EntropicStrength>(EntropicStrength(_level));
        }
        void setLevel(const std::optional<EntropicStrength>& level) { _level = level ? std::int8_t(*level) : kFailed; }
        // The key, ticket and level of the same fields' former entry.
        void takeStrengthOf(const AccountEntry& before) {
            _keyOrTicket = before._keyOrTicket;
            _keyed = before._keyed;
            _level = before._level;
        }

    private:
        static constexpr std::int8_t kNotWeighed = -2;
        static constexpr std::int8_t kFailed = -1;
        enum class Keyed : std::uint8_t { none, key, ticket };
        AccountStrengthCache::Key _keyOrTicket{};
        std::uint32_t _passwordLength = 0;
        Keyed _keyed = Keyed::none;
        std::int8_t _level = kNotWeighed;
    };
    std::vector<AccountEntry> _entries;
    // The state the list was last computed from, and where in it the accounts still waiting
    // for their strength are: an arrival of strengths with the state unchanged updates those alone.
    StateIdentity _accountsSource;
    struct Waiting {
        std::size_t index;  // in the list and in _entries alike
    };
    std::vector<Waiting> _waiting;
    // The last records converted and their states: an unchanged list keeps its states, so a
    // change of another vault leaves the payment and contact lists equal.
    list_detail::Converted<CreditCardDTO, CreditCardState> _cards;
    list_detail::Converted<IbanDTO, IbanState> _ibans;
    list_detail::Converted<TrustedContactDTO, TrustedContactState> _contacts;
    // Malformed partner data already reported (account id, data hash), so that each state
    // change does not report it again.
    QSet<QPair<QString, std::size_t>> _reportedMalformed;
    // What the login suggestions were last made from: strengths arriving or a change that
    // leaves every login as it was do not scan them again. Equal when the logins, in order, and
    // the connector accounts are: the logins are compared in the accounts, where an account
    // shown shares its text with the state's account, rather than copied out of every account
    // of a state another thread just made. The accounts are the latest ones shown with those
    // logins (strengths are not read): a fold that keeps every account shown keeps the
    // suggestions without comparing a login.
    struct SuggestionInputs {
        InternetAccountStates accounts;
        ConnectorAccountList connectorAccounts;
        bool operator==(const SuggestionInputs& other) const;
    };
    std::shared_ptr<const SuggestionInputs> _suggestionInputs;
    // Made ahead with the list of a vault just opened, for its first suggestions.
    std::shared_ptr<const SuggestionInputs> _suggestionInputsAhead;
    // The inputs of the lists as they are: those of the job under way or those made ahead when
    // they hold these very accounts, else a copy of the lists.
    std::shared_ptr<const SuggestionInputs> _currentSuggestionInputs(const InternetAccountList& accounts,
                                                                     const ConnectorAccountList& connectorAccounts);
    // The vault and the state the suggestions shown were made for: arrivals of strengths,
    // which change no login, need not compare every login again.
    std::optional<CurrentVault> _suggestionsVault;
    StateIdentity _suggestionsSource;
    // Suggestions of a large vault being made on a worker: scanning every login of a vault
    // just opened takes longer than a frame, and no form needs them that soon.
    struct SuggestionJob;
    std::shared_ptr<SuggestionJob> _suggestionJob;
    QStringList _computeLoginSuggestions();
    void _startSuggestionJob(std::shared_ptr<const SuggestionInputs> inputs);
    // The last filtering of the login suggestions.
    struct SuggestionMemo {
        QString typed;
        QStringList source;
        QStringList result;
    };
    std::optional<SuggestionMemo> _suggestionMemo;

public:
    // The account list of a vault just opened, made by the worker that folded it while its
    // accounts are fresh in that worker's memory: with every account new and no strength known,
    // the list, its entries, the accounts waiting for their strength and their places in the
    // strengths' queue are known before the list is computed. Made on any thread.
    class AccountsMadeAhead {
    private:
        friend class VaultListStates;
        // The state the accounts are from: the list is taken for that very state only.
        std::weak_ptr<const void> _source;
        InternetAccountList _list;
        std::vector<AccountEntry> _entries;
        std::vector<Waiting> _waiting;
        AccountStrengthCache::QueuedAhead _queued;
        std::shared_ptr<const SuggestionInputs> _suggestionInputs;
    };

private:
    std::optional<AccountsMadeAhead> _accountsAhead;

public:
    // list: the accounts as shown without strength (the trees made ahead show the same list).
    static AccountsMadeAhead makeAccountsAhead(std::weak_ptr<const void> source, const InternetAccountStates& accounts,
                                               InternetAccountList list, const ConnectorAccountList& connectorAccounts);
    // On the UI thread, before the state it was made from is published. The list computed for
    // that state takes it when nothing is known that the list computed here would use: no entry
    // is kept from an earlier list and no strength is known. Kept until then, until its state
    // is gone, until another is offered or until it is forgotten.
    void offerAccounts(AccountsMadeAhead made);
    // A vault locks: no list made ahead holds its accounts any longer.
    void forgetAccountsAhead();

    CascadeValueNotifier<CreditCardList> creditCardListState;
    CascadeValueNotifier<IbanList> ibanListState;
    // The state's own elements.
    CascadeValueNotifier<SecureCodeList> secureCodeListState;
    // The state's accounts, each with a password beside its strength once weighed (the
    // weighing runs on worker threads and the list is published again when strengths arrive);
    // an account without a password has none.
    CascadeValueNotifier<InternetAccountList> internetAccountListState;
    CascadeValueNotifier<ConnectorAccountList> connectorAccountListState;
    CascadeValueNotifier<FolderStateList> folderListState;
    // Personal vaults only.
    CascadeValueNotifier<TrustedContactList> trustedContactListState;
    // A personal vault whose data, or whose master password, no contact holds a backup of.
    CascadeValueNotifier<bool> warningBadgeState;
    CascadeValueNotifier<std::optional<VaultPublicDescription>> currentVaultDescriptionState;
    // A personal vault's name; for a pro vault "<organisation> - <e-mail address>".
    CascadeValueNotifier<QString> currentVaultNameState;
    // E-mail addresses only, each once.
    CascadeValueNotifier<QStringList> loginSuggestionsState;

    // --- look-ups; none for a missing element ---
    // A missing or repeated id is reported under the hook's name and gives none or the first.
    std::shared_ptr<const CreditCardState> useCreditCard(const QString& id, HookListener* listener);
    std::shared_ptr<const IbanState> useIban(const QString& id, HookListener* listener);
    std::shared_ptr<const SecureCodeState> useSecureCode(const QString& id, HookListener* listener);
    // The account with its strength as the list shows it.
    ShownInternetAccount useInternetAccount(const QString& id, HookListener* listener);
    // From the current vault's state itself (a locked vault counts as empty); none without a vault.
    std::shared_ptr<const SecureCodeState> findSecureCode(const QString& id) const;
    // The account with its strength; none without a vault.
    ShownInternetAccount findInternetAccount(const QString& id);
    // The first connector account at exactly that url; nothing is reported.
    std::shared_ptr<const ConnectorAccountState> findConnectorAccount(const QString& url) const;
    // Accounts with a password whose aggregate strength is that level.
    int useAccountCount(AggStrength level, HookListener* listener);
    QStringList useLoginSuggestions(const QString& typed, HookListener* listener);
    // The current personal vault's state, locked or unlocked; none without a vault or for a pro vault.
    std::optional<PersoVaultState> usePersoVaultState(HookListener* listener);
    std::optional<QString> getCurrentPersoVaultSyncId() const;

private:
    CurrentUnlockedState _unlocked() const;
    InternetAccountList _computeInternetAccounts();
    // The list made ahead, taken for that state.
    InternetAccountList _takeAccountsAhead(const CurrentUnlockedState& state);
    // The strength of an account when known (its key or ticket resolved on the way).
    std::optional<DetailedStrength> _knownStrength(AccountEntry& entry,
                                                   const std::shared_ptr<const InternetAccountState>& account,
                                                   const CurrentVault& vault, bool mayHashHere);
    InternetAccountList _takeArrivedStrengths(const CurrentVault& vault);
    // The previous entry of the account at that place of the new list, taken out of previous
    // (none for a new account); next is where the previous list is expected to go on.
    AccountEntry* _previousEntryOf(const InternetAccountState& account, std::vector<AccountEntry>& previous,
                                   std::size_t& next, std::optional<std::unordered_map<QString, std::size_t>>& byId);
    int _duplicateCount(const InternetAccountState& account, const CurrentVault& vault) const;
    // The strength of an account of the current vault, weighed now, with the number of the
    // vault's other accounts that use its password as duplicate count. The list gives each of
    // its accounts the same, weighed on workers and kept from one fold to the next.
    DetailedStrength _getAccountStrength(const InternetAccountState& account, const CurrentVault& vault);
    // No unlocked state is read: every decrypted value kept here goes.
    void _forgetDecryptedValues();
    bool _computeWarningBadge() const;
    std::optional<VaultPublicDescription> _computeDescription() const;
    void _onMalformedAccountData(const ConnectorAccountState& account, std::exception_ptr error);
};

}  // namespace kelvaro
