/*
 * Answers questions about single elements of the current vault's lists, and about its suggestions
 * and synchronisation. The "use" methods read observables through readOrWatch with the caller's
 * listener, while the "find" and "get" ones read the present state with no listener. Lookups by id
 * share findReporting, which reports a missing or repeated id and still returns, so callers must
 * expect an empty result.
 */
#include "business_logic/business_to_ui_model/lists/login_suggestions.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"

#include "foundation/report_to.h"

#include <stdexcept>

namespace kelvaro {

namespace {

// The exception is made but not thrown: it just carries the text and the id to the reporter.
void reportLookup(ErrorReporter& reporter, const char* tag, const QString& text, const QString& id) {
    reportTo(reporter, QLatin1String(tag), std::make_exception_ptr(std::runtime_error((text + id).toStdString())));
}

// Both messages end in a space because the id is appended directly.
struct LookupTexts {
    const char* tag;
    const char* missing;
    const char* several;
};

// The first element with that id; a missing or repeated id is reported and the caller goes on.
template <class List, class Key>
typename List::value_type findReporting(ErrorReporter& reporter, const List& list, const QString& id, const Key& key,
                                        const LookupTexts& texts) {
    // Starts out empty, which works for shared pointers and for ShownInternetAccount alike, as
    // both convert to bool. It is also the result when nothing matches.
    typename List::value_type first;
    int matches = 0;
    // The loop goes on past the first match to notice repeats: with three elements of the same id,
    // the first is returned and one report is made. Elements are dereferenced unchecked, so the
    // list must hold no null.
    for (const auto& element : list) {
        if (key(*element) != id) continue;
        if (!first) first = element;
        ++matches;
    }
    if (matches == 0) reportLookup(reporter, texts.tag, QLatin1String(texts.missing), id);
    if (matches > 1) reportLookup(reporter, texts.tag, QLatin1String(texts.several), id);
    return first;
}

// The return type is spelled out so that the id comes back by reference; a plain lambda would copy
// the string for each element compared.
const auto byId = [](const auto& element) -> const QString& { return element.id; };

}  // namespace

// Cards and IBANs: a card deleted by a synchronisation while its page is open gives none, and
// the page closes instead of failing.
std::shared_ptr<const CreditCardState> VaultListStates::useCreditCard(const QString& id, HookListener* listener) {
    return findReporting(*_reporter, readOrWatch(creditCardListState, listener), id, byId,
                         {"useCreditCard", "No credit card with id ", "Several credit cards with same ID "});
}

std::shared_ptr<const IbanState> VaultListStates::useIban(const QString& id, HookListener* listener) {
    return findReporting(*_reporter, readOrWatch(ibanListState, listener), id, byId,
                         {"useIban", "No iban with id ", "Several ibans with same ID "});
}

std::shared_ptr<const SecureCodeState> VaultListStates::useSecureCode(const QString& id, HookListener* listener) {
    return findReporting(*_reporter, readOrWatch(secureCodeListState, listener), id, byId,
                         {"useSecureCode", "No secure code with id ", "Several codes with same ID "});
}

// The strength is the one in the published list, so it can still be absent while the account waits
// to be weighed.
ShownInternetAccount VaultListStates::useInternetAccount(const QString& id, HookListener* listener) {
    return findReporting(*_reporter, readOrWatch(internetAccountListState, listener), id, byId,
                         {"useInternetAccount", "No internet account with id ", "Several accounts with same ID "});
}

std::shared_ptr<const SecureCodeState> VaultListStates::findSecureCode(const QString& id) const {
    // Having no current vault is not reported. With a vault that is locked, the search runs on an
    // empty list and reports the id as missing.
    if (!_roots.currentVault.value()) return nullptr;
    const SecureCodeList codes =
        _unlocked().visit([](const auto& state) { return state.secureCodes; }, SecureCodeList{});
    return findReporting(*_reporter, codes, id, byId,
                         {"findSecureCode", "No secure code with id ", "Several codes with same ID "});
}

// Searches the state's own accounts, not the published list, so the strength has to be found
// separately and is given even if the list has none yet.
ShownInternetAccount VaultListStates::findInternetAccount(const QString& id) {
    const auto& vault = _roots.currentVault.value();
    if (!vault) return {};
    const InternetAccountStates accounts =
        _unlocked().visit([](const auto& state) { return state.internetAccounts; }, InternetAccountStates{});
    const auto found = findReporting(*_reporter, accounts, id, byId,
                                     {"findInternetAccount", "No account with id ", "Several accounts with same ID "});
    // Only the match needs its strength; the result is the same as weighing every account first.
    if (!found || !found->hasPassword()) return found;
    // Counted afresh, since other accounts may have begun or ceased to share the password while
    // this account's own level stayed the same.
    const int duplicates = _duplicateCount(*found, *vault);
    // The list weighed it already unless its fields changed since.
    for (const AccountEntry& entry : _entries)
        if (const auto level = entry.level(); entry.shown && level &&
                                              AccountStrengthCache::sameText(entry.shown->id, found->id) &&
                                              AccountStrengthCache::sameWeighedFields(*entry.shown, *found))
            return {found, AccountStrengthCache::detailed(*level, duplicates)};
    // Reached when no entry has both a known level and the same weighed fields.
    return {found, _getAccountStrength(*found, *vault)};
}

// Unlike the lookups by id, this one reports nothing: an unknown url simply gives null. The
// comparison is exact, letter case included, and the first match wins.
std::shared_ptr<const ConnectorAccountState> VaultListStates::findConnectorAccount(const QString& url) const {
    const ConnectorAccountList accounts =
        _unlocked().visit([](const auto& state) { return state.connectorAccounts; }, ConnectorAccountList{});
    for (const auto& account : accounts)
        if (account->url == url) return account;
    return nullptr;
}

// Accounts not weighed yet count for no level, so the numbers grow as strengths arrive. Of five
// accounts, one without a password and one unweighed, the levels together count three.
int VaultListStates::useAccountCount(AggStrength level, HookListener* listener) {
    int count = 0;
    for (const ShownInternetAccount& shown : readOrWatch(internetAccountListState, listener))
        if (shown->hasPassword() && shown.strength && shown.strength->aggStrength == level) ++count;
    return count;
}

QStringList VaultListStates::useLoginSuggestions(const QString& typed, HookListener* listener) {
    // Read before the memo is consulted, so the listener is passed on even when the memo has the
    // answer.
    const QStringList& suggestions = readOrWatch(loginSuggestionsState, listener);
    // One result is remembered, for the last typed text and source list; a change in either
    // filters again.
    if (!_suggestionMemo || _suggestionMemo->typed != typed || _suggestionMemo->source != suggestions)
        _suggestionMemo = SuggestionMemo{typed, suggestions, filterLoginSuggestions(suggestions, typed)};
    return _suggestionMemo->result;
}

std::optional<PersoVaultState> VaultListStates::usePersoVaultState(HookListener* listener) {
    // The vault is watched before the early returns, so a caller given nothing still hears of a
    // later change of vault.
    const auto& vault = readOrWatch(_roots.currentVault, listener);
    if (!vault || vault->isPro || !_services->persoVaultState) return std::nullopt;
    // Held in a local so that the observable outlives the read below.
    const std::shared_ptr<Observable<PersoVaultState>> orchestrator = _services->persoVaultState(vault->index);
    if (!orchestrator) return std::nullopt;
    return readOrWatch(*orchestrator, listener);
}

// The same conditions as usePersoVaultState, but read once: nobody is told when the id changes.
std::optional<QString> VaultListStates::getCurrentPersoVaultSyncId() const {
    const auto& vault = _roots.currentVault.value();
    if (!vault || vault->isPro || !_services->persoVaultSyncId) return std::nullopt;
    return _services->persoVaultSyncId(vault->index);
}

}  // namespace kelvaro
