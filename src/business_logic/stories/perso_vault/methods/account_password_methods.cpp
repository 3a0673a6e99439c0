// How many internet accounts of the vault use each password, the passwords one account had,
// and whether the vault already holds an account for an address.

#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/external_models/events/kelvaro_event.h"
#include "business_logic/services/helpers/safe_uri.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"

#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kelvaro {

namespace {

using Accounts = std::vector<std::shared_ptr<const InternetAccountState>>;

// Past this many accounts differing, counting every password again costs no more.
constexpr std::size_t kRecountedAtMost = 64;

// Updates the counts of the accounts `before` to those of `after` where they differ, a fold
// keeping the very objects of the accounts it does not change; false, the counts untouched,
// when too many differ. Any account not matched to itself is taken out or counted in, so the
// counts are right whatever the lists' orders.
bool countChangedPasswords(PasswordOccurrences& counts, const Accounts& before, const Accounts& after) {
    std::vector<const InternetAccountState*> gone, come;
    std::size_t i = 0, j = 0;
    while (i < after.size() && j < before.size() && gone.size() + come.size() <= kRecountedAtMost) {
        if (after[i] == before[j]) {
            ++i, ++j;
        } else if (j + 1 < before.size() && before[j + 1] == after[i]) {
            gone.push_back(before[j++].get());
        } else if (i + 1 < after.size() && after[i + 1] == before[j]) {
            come.push_back(after[i++].get());
        } else {
            gone.push_back(before[j++].get());
            come.push_back(after[i++].get());
        }
    }
    if (gone.size() + come.size() + (before.size() - j) + (after.size() - i) > kRecountedAtMost) return false;
    for (; j < before.size(); ++j) gone.push_back(before[j].get());
    for (; i < after.size(); ++i) come.push_back(after[i].get());
    for (const InternetAccountState* account : gone)
        if (account) counts.remove(account->password);
    for (const InternetAccountState* account : come)
        if (account) counts.add(account->password);
    return true;
}

}  // namespace

QFuture<PasswordOccurrences> countPasswordsAside(std::shared_ptr<const PersoVaultStateUnlocked> state,
                                                 PasswordOccurrences counts) {
    return QtConcurrent::run([state = std::move(state), counts = std::move(counts)]() mutable {
        for (const auto& account : state->internetAccounts)
            if (account) counts.add(account->password);
        return std::move(counts);
    });
}

void AccountPasswordMethods::recomputePasswordOccurenceMap() {
    const auto state = _vault.unlockedState();
    if (!state) return;
    // The state counted is still held while this one replaces it: an edit recounts its account,
    // not every password of the vault.
    const auto counted = std::exchange(_occurrencesOf, state).lock();
    if (counted && countChangedPasswords(_passwordOccurenceMap, counted->internetAccounts, state->internetAccounts))
        return;
    _passwordOccurenceMap.clear();
    for (const auto& account : state->internetAccounts) {
        if (!account || account->password.isEmpty()) continue;
        _passwordOccurenceMap.add(account->password);
    }
}

int AccountPasswordMethods::getPasswordOccurencesCount(const QString& password) const {
    return _passwordOccurenceMap.count(password);
}

void AccountPasswordMethods::offerCounts(std::shared_ptr<const PersoVaultStateUnlocked> state,
                                         std::optional<PasswordOccurrences> counts) {
    _occurrencesCountedFor = std::move(state);
    _occurrencesCounted = std::move(counts);
}

void AccountPasswordMethods::followPublishedState() {
    auto counted = std::exchange(_occurrencesCountedFor, nullptr);
    auto occurrences = std::exchange(_occurrencesCounted, std::nullopt);
    if (counted && occurrences && counted == _vault.unlockedState()) {
        _passwordOccurenceMap = std::move(*occurrences);
        _occurrencesOf = counted;
    } else {
        recomputePasswordOccurenceMap();
    }
}

void AccountPasswordMethods::forget() {
    _passwordOccurenceMap.release();
    _occurrencesOf.reset();
    _occurrencesCountedFor.reset();
    _occurrencesCounted.reset();
}

std::vector<PasswordHistoryEntry> AccountPasswordMethods::getPasswordEditionHistory(const QString& id) const {
    std::vector<KelvaroEvent> events;
    QString accountId = id;
    if (ElementIDX::isShared(id)) {
        events = _vault.sharing()._allSharedVaultEvents(ElementIDX::parentSharedVaultID(id));
        accountId = ElementIDX::elementIDInSharedVault(id);
    } else {
        events = _vault._allVaultEvents();
    }
    std::vector<PasswordHistoryEntry> history;
    for (const auto& event : events) {
        const auto change = asInternetAccountHistoryEvent(event);
        if (!change || change->elId != accountId || change->pwd.isEmpty()) continue;
        history.push_back(PasswordHistoryEntry::fromEvent(*change));
    }
    return history;
}

namespace {
// An address of an account takes part when it reads with a scheme and a host; a space or a
// "|" typed in its path does not keep it out.
std::optional<QString> originOfStoredUrl(const QString& text) {
    if (text.isEmpty() || text == QLatin1String("https://")) return std::nullopt;
    const QUrl url(text);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return std::nullopt;
    return getSafeOrigin(url);
}
}  // namespace

bool AccountPasswordMethods::hasExistingSameAccount(const QUrl& address, const std::optional<QString>& login,
                                                    const std::optional<QString>& password) const {
    const auto state = _vault.unlockedState();
    if (!state) throw VaultLockedException();
    const QString origin = getSafeOrigin(address);
    for (const auto& account : state->internetAccounts) {
        if (login && account->login != *login) continue;
        if (password && account->password != *password) continue;
        for (const QString& url : account->urls)
            if (originOfStoredUrl(url) == origin) return true;
    }
    return false;
}

}  // namespace kelvaro
