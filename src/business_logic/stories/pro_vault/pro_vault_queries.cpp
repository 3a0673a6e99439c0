// The queries of a pro vault: access levels, password histories, how many accounts use each
// password, whether one exists for an address, and the statistics of its accounts. (Apart from the
// orchestrator's file, whose folder-tree header names the root folder differently from the
// element-id header.)
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"

#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/services/helpers/safe_uri.h"
#include "business_logic/services/password/password_strength.h"
#include "business_logic/stories/pro_vault/pro_vault_made_ahead.h"

#include <QUrl>

#include <stdexcept>

namespace kelvaro {

namespace {

// An address takes part when it reads with a scheme and a host; a space or a "|" typed in its
// path or query does not keep it out.
std::optional<QString> originOf(const QString& text) {
    if (text.isEmpty() || text == QStringLiteral("https://")) return std::nullopt;
    const QUrl url(text);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return std::nullopt;
    return getSafeOrigin(url);
}

}  // namespace

AccessLevel ProVaultOrchestrator::accessLevel(const QString& elementId) const {
    if (!ElementIDX::isShared(elementId)) return AccessLevel::OwnerAccess;
    const auto sharedId = ElementIDX::parentProSharedVaultID(elementId);
    const auto orchestrator = sharedId ? _sharing->sharedVault(*sharedId) : nullptr;
    return orchestrator ? orchestrator->accessLevel() : AccessLevel::BlindAccess;
}

std::vector<PasswordHistoryEntry> ProVaultEventsMethods::getPasswordEditionHistory(const QString& accountId) const {
    std::vector<PasswordHistoryEntry> entries;
    const auto keep = [&entries](const std::vector<PasswordHistoryEntry>& history, const QString& id) {
        for (const auto& entry : history)
            if (entry.elementID == id && !entry.password.isEmpty()) entries.push_back(entry);
    };
    if (ElementIDX::isShared(accountId)) {
        const auto sharedId = ElementIDX::parentProSharedVaultID(accountId);
        const auto orchestrator = sharedId ? _vault.sharing().sharedVault(*sharedId) : nullptr;
        if (!orchestrator) throw std::logic_error("the history of a shared vault that is not held");
        keep(orchestrator->content().passwordHistory, ElementIDX::elementIDInSharedVault(accountId));
    } else {
        keep(_vault.rawContent().passwordHistory, accountId);
    }
    return entries;
}

void ProVaultOrchestrator::recomputePasswordOccurenceMap() {
    const auto state = unlockedState();
    if (!state) return;
    // Counted by the opening's worker for these very accounts.
    if (_madeAhead && _madeAhead->counts && state->internetAccounts == _madeAhead->state->internetAccounts) {
        _passwordOccurenceMap = std::move(*_madeAhead->counts);
        _madeAhead->counts.reset();
        return;
    }
    _passwordOccurenceMap.clear();
    for (const auto& account : state->internetAccounts) _passwordOccurenceMap.add(account->password);
}

int ProVaultOrchestrator::getPasswordOccurencesCount(const QString& password) const {
    return _passwordOccurenceMap.count(password);
}

VaultStats ProVaultOrchestrator::_stats() const {
    return _statsOf(rawContent());
}

VaultStats ProVaultOrchestrator::_statsOf(const RawProVaultContent& content) const {
    // How often each password is used is read from the counts of the vault as shown (its shared
    // vaults included); the plain table lives only for this computation.
    const QHash<QString, int> occurrences = knownOccurrences(
        content.internetAccountList, [this](const QString& password) { return _passwordOccurenceMap.count(password); });
    return computeVaultStats(content.internetAccountList, std::int64_t(content.secureCodeList.size()), occurrences,
                             accountStrengthLevels(_reporter));
}

bool ProVaultOrchestrator::hasExistingSameAccount(const QString& url, const std::optional<QString>& login,
                                                  const std::optional<QString>& password) const {
    const auto state = unlockedState();
    if (!state) throw std::logic_error("hasExistingSameAccount on a locked pro vault");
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

bool ProVaultOrchestrator::checkPassword(const QString& candidate) const {
    return _rawProVaultContent && _password->_holdsPassword(candidate);
}

}  // namespace kelvaro
