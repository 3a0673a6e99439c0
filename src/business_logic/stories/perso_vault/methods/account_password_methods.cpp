// How many internet accounts of the vault use each password, the passwords one account had,
// and whether the vault already holds an account for an address.

#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/external_models/events/kelvaro_event.h"
#include "business_logic/services/helpers/safe_uri.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"

#include <stdexcept>

namespace kelvaro {

void PersoVaultOrchestrator::recomputePasswordOccurenceMap() {
    const auto state = unlockedState();
    if (!state) return;
    _passwordOccurenceMap.clear();
    for (const auto& account : state->internetAccounts) {
        if (!account || account->password.isEmpty()) continue;
        _passwordOccurenceMap.add(account->password);
    }
}

int PersoVaultOrchestrator::getPasswordOccurencesCount(const QString& password) const {
    return _passwordOccurenceMap.count(password);
}

std::vector<PasswordHistoryEntry> PersoVaultOrchestrator::getPasswordEditionHistory(const QString& id) const {
    std::vector<KelvaroEvent> events;
    QString accountId = id;
    if (ElementIDX::isShared(id)) {
        events = _sharedVault(ElementIDX::parentSharedVaultID(id))->allSharedVaultEvents();
        accountId = ElementIDX::elementIDInSharedVault(id);
    } else {
        events = _allVaultEvents();
    }
    std::vector<PasswordHistoryEntry> history;
    for (const auto& event : events) {
        const auto change = asInternetAccountHistoryEvent(event);
        if (!change || change->elId != accountId || change->pwd.isEmpty()) continue;
        history.push_back(PasswordHistoryEntry{change->elId, change->pwd, change->date});
    }
    return history;
}

namespace {
// An address of an account takes part only when it reads strictly with a scheme and a host.
std::optional<QString> originOfStoredUrl(const QString& text) {
    if (text.isEmpty() || text == QLatin1String("https://")) return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return std::nullopt;
    return getSafeOrigin(url);
}
}  // namespace

bool PersoVaultOrchestrator::hasExistingSameAccount(const QUrl& address, const std::optional<QString>& login,
                                                    const std::optional<QString>& password) const {
    const auto state = unlockedState();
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
