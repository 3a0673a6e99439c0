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
#include "business_logic/external_models/elements/credit_card_dto.h"
#include "business_logic/external_models/elements/iban_dto.h"
#include "business_logic/external_models/perso_server/trusted_contact_data.h"
#include "foundation/cascade_value_notifier.h"

#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kelvaro {

using CreditCardList = std::vector<std::shared_ptr<const CreditCardState>>;
using IbanList = std::vector<std::shared_ptr<const IbanState>>;
using SecureCodeList = std::vector<std::shared_ptr<const SecureCodeState>>;
using InternetAccountList = std::vector<std::shared_ptr<const InternetAccountState>>;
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
    VaultListStates(StateRoots& roots, VaultListOrchestrator& vaultList, std::shared_ptr<VaultServices> vaultServices,
                    std::shared_ptr<ListStateServices> services,
                    std::shared_ptr<AccountStrengthCache> strengths = std::make_shared<AccountStrengthCache>());
    ~VaultListStates();
    VaultListStates(const VaultListStates&) = delete;
    VaultListStates& operator=(const VaultListStates&) = delete;

private:
    // Declared first: the values below compute at registration.
    StateRoots& _roots;
    VaultListOrchestrator& _vaultList;
    std::shared_ptr<VaultServices> _vaultServices;
    std::shared_ptr<ListStateServices> _services;
    std::shared_ptr<AccountStrengthCache> _strengths;
    // Changed when weighed strengths arrive, so that the account list takes them.
    CascadeValueNotifier<int> _strengthArrivals;
    // Changed when login suggestions made on a worker are ready.
    CascadeValueNotifier<int> _suggestionsMade;
    // The last copies with strength, by account id, with the state they were made from: an
    // account whose state and strength are unchanged keeps its copy, so a vault-state change
    // elsewhere or the arrival of other accounts' strengths leaves it equal and nothing
    // downstream is rebuilt for it. An account folded anew with the same fields keeps its key
    // (or the ticket of a weighing still running), so that nothing is hashed or weighed again.
    struct AccountCopy {
        std::shared_ptr<const InternetAccountState> source;
        std::shared_ptr<const InternetAccountState> copy;
        std::optional<AccountStrengthCache::Key> key;
        AccountStrengthCache::Ticket ticket = 0;
    };
    std::unordered_map<QString, AccountCopy> _copies;
    // Accounts repeating another's id (a damaged log), weighed all the same.
    std::list<AccountCopy> _repeatedIdCopies;
    // The list last computed, the state it was computed from, and where in it the accounts
    // still waiting for their strength are: an arrival of strengths with the state unchanged
    // updates those alone.
    CurrentUnlockedState _accountsSource;
    InternetAccountList _accounts;
    struct Waiting {
        std::size_t index;
        AccountCopy* entry;  // in _copies, whose nodes stay put until it is rebuilt with this list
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
    // leaves every login as it was do not scan them again.
    struct SuggestionInputs {
        QStringList logins;
        ConnectorAccountList connectorAccounts;
        bool operator==(const SuggestionInputs&) const = default;
    };
    std::optional<SuggestionInputs> _suggestionInputs;
    // The vault and the state the suggestions shown were made for: arrivals of strengths,
    // which change no login, need not compare every login again.
    std::optional<CurrentVault> _suggestionsVault;
    CurrentUnlockedState _suggestionsSource;
    // Suggestions of a large vault being made on a worker: scanning every login of a vault
    // just opened takes longer than a frame, and no form needs them that soon.
    struct SuggestionJob;
    std::shared_ptr<SuggestionJob> _suggestionJob;
    QStringList _computeLoginSuggestions();
    void _startSuggestionJob(SuggestionInputs inputs);
    // The last filtering of the login suggestions.
    struct SuggestionMemo {
        QString typed;
        QStringList source;
        QStringList result;
    };
    std::optional<SuggestionMemo> _suggestionMemo;

public:
    CascadeValueNotifier<CreditCardList> creditCardListState;
    CascadeValueNotifier<IbanList> ibanListState;
    // The state's own elements.
    CascadeValueNotifier<SecureCodeList> secureCodeListState;
    // Each account with a password carries its strength once weighed (the weighing runs on
    // worker threads and the list is published again when strengths arrive); an account
    // without a password has none.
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
    std::shared_ptr<const InternetAccountState> useInternetAccount(const QString& id, HookListener* listener);
    // From the current vault's state itself (a locked vault counts as empty); none without a vault.
    std::shared_ptr<const SecureCodeState> findSecureCode(const QString& id) const;
    // The account with its strength; none without a vault.
    std::shared_ptr<const InternetAccountState> findInternetAccount(const QString& id);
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
    // The strength of an account when known (its key or ticket resolved on the way).
    std::optional<DetailedStrength> _knownStrength(AccountCopy& entry, const CurrentVault& vault, bool mayHashHere);
    InternetAccountList _takeArrivedStrengths(const CurrentVault& vault);
    int _duplicateCount(const InternetAccountState& account, const CurrentVault& vault) const;
    // No unlocked state is read: every decrypted value kept here goes.
    void _forgetDecryptedValues();
    bool _computeWarningBadge() const;
    std::optional<VaultPublicDescription> _computeDescription() const;
    void _onMalformedAccountData(const ConnectorAccountState& account, std::exception_ptr error);

};

// The process-wide states, created at first use.
VaultListStates& vaultListStates();
void installProductionVaultListStates(VaultListStates* instance);

std::shared_ptr<const CreditCardState> useCreditCard(const QString& id, HookListener* listener);
std::shared_ptr<const IbanState> useIban(const QString& id, HookListener* listener);
std::shared_ptr<const SecureCodeState> useSecureCode(const QString& id, HookListener* listener);
std::shared_ptr<const InternetAccountState> useInternetAccount(const QString& id, HookListener* listener);
std::shared_ptr<const SecureCodeState> findSecureCode(const QString& id);
std::shared_ptr<const InternetAccountState> findInternetAccount(const QString& id);
std::shared_ptr<const ConnectorAccountState> findConnectorAccount(const QString& url);
int useAccountCount(AggStrength level, HookListener* listener);
QStringList useLoginSuggestions(const QString& typed, HookListener* listener);
std::optional<PersoVaultState> usePersoVaultState(HookListener* listener);
std::optional<QString> getCurrentPersoVaultSyncId();

}  // namespace kelvaro
