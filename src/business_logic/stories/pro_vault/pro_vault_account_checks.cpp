// How many accounts of a pro vault use each password, whether one exists for an address, and
// the statistics of its accounts.
#include "business_logic/stories/pro_vault/pro_vault_account_checks.h"

#include "business_logic/services/helpers/safe_uri.h"
#include "business_logic/services/password/password_strength.h"
#include "business_logic/stories/pro_vault/pro_vault_made_ahead.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"

#include <QUrl>

#include <stdexcept>

namespace kelvaro {

namespace {

std::optional<QString> originOf(const QString& text) {
    if (text.isEmpty() || text == QStringLiteral("https://")) return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return std::nullopt;
    return getSafeOrigin(url);
}

}  // namespace

// While the vault is locked this returns early and leaves the counts as they are; forget() is what
// drops them.
void ProVaultAccountChecks::recomputePasswordOccurenceMap() {
    const auto state = _vault.unlockedState();
    if (!state) return;
    // Counted by the opening's worker for these very accounts.
    if (_vault._madeAhead && _vault._madeAhead->counts &&
        state->internetAccounts == _vault._madeAhead->state->internetAccounts) {
        // The worker's counts are moved out, then reset, so they serve one rebuild at most; the
        // next call counts the accounts again.
        _passwordOccurenceMap = std::move(*_vault._madeAhead->counts);
        _vault._madeAhead->counts.reset();
        return;
    }
    _passwordOccurenceMap.clear();
    for (const auto& account : state->internetAccounts) _passwordOccurenceMap.add(account->password);
}

int ProVaultAccountChecks::getPasswordOccurencesCount(const QString& password) const {
    return _passwordOccurenceMap.count(password);
}

// Keyed by the plain password, with empty ones skipped. A password on two accounts of the content
// and on one of a shared vault gives 3.
QHash<QString, int> ProVaultAccountChecks::plainOccurrences(const RawProVaultContent& content) const {
    QHash<QString, int> counts;
    const auto count = [&counts](const std::vector<InternetAccountDTO>& accounts) {
        for (const auto& account : accounts)
            if (!account.password.isEmpty()) ++counts[account.password];
    };
    count(content.internetAccountList);
    for (const auto& [id, orchestrator] : _vault.sharing().sharedVaultOrchestrators())
        count(orchestrator->content().internetAccountList);
    return counts;
}

VaultStats ProVaultAccountChecks::stats() const {
    return statsOf(_vault.rawContent());
}

// The accounts and secure codes come from the given content alone, but the occurrences also span
// the shared vaults held now, so a password used once in each counts as 2.
VaultStats ProVaultAccountChecks::statsOf(const RawProVaultContent& content) const {
    // The plain counts live only for this computation.
    const auto occurrences = plainOccurrences(content);
    return computeVaultStats(content.internetAccountList, std::int64_t(content.secureCodeList.size()), occurrences,
                             accountStrengthLevels(_vault._reporter));
}

// A login or password left out matches any account, while one given, even empty, must be equal.
// Both must match on the same account that has the address.
bool ProVaultAccountChecks::hasExistingSameAccount(const QString& url, const std::optional<QString>& login,
                                                   const std::optional<QString>& password) const {
    const auto state = _vault.unlockedState();
    if (!state) throw std::logic_error("hasExistingSameAccount on a locked pro vault");
    // Without an origin here no account can match, and the answer is false.
    const auto wanted = originOf(url);
    for (const auto& account : state->internetAccounts) {
        bool sameOrigin = false;
        for (const auto& accountUrl : account->urls) {
            const auto origin = originOf(accountUrl);
            if (origin && wanted && *origin == *wanted) {
                sameOrigin = true;
                break;
            }
        }
        if (!sameOrigin) continue;
        if (login && account->login != *login) continue;
        if (password && account->password != *password) continue;
        return true;
    }
    return false;
}

}  // namespace kelvaro
