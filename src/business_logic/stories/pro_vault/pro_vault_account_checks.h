#pragma once
// What a pro vault's internet accounts tell the screens, the browser extensions and the server:
// how many accounts use each password, whether an account exists for an address, and the
// statistics sent with an upload. Owned by its vault, whose content, shared vaults and published
// state it reads; the counts follow every state published.

#include "business_logic/external_models/elements/vault_stats.h"
#include "business_logic/services/password/password_occurrences.h"

#include <QHash>
#include <QString>

#include <optional>

namespace kelvaro {

class ProVaultOrchestrator;
class RawProVaultContent;

class ProVaultAccountChecks {
public:
    explicit ProVaultAccountChecks(ProVaultOrchestrator& vault) : _vault(vault) {}
    ProVaultAccountChecks(const ProVaultAccountChecks&) = delete;
    ProVaultAccountChecks& operator=(const ProVaultAccountChecks&) = delete;

    void recomputePasswordOccurenceMap();
    int getPasswordOccurencesCount(const QString& password) const;
    // std::logic_error while locked.
    bool hasExistingSameAccount(const QString& url, const std::optional<QString>& login,
                                const std::optional<QString>& password) const;
    // How many internet accounts of the content and of the shared vaults use each password.
    QHash<QString, int> plainOccurrences(const RawProVaultContent& content) const;
    // The statistics sent with an upload of this content (the held one when none is given).
    VaultStats stats() const;
    VaultStats statsOf(const RawProVaultContent& content) const;

    // Empty counts under the same key, for a worker to fill.
    PasswordOccurrences emptyCounts() const { return _passwordOccurenceMap.emptyAlike(); }
    // Drops every count: they are kept only while the vault is unlocked.
    void forget() { _passwordOccurenceMap.release(); }

private:
    // How many internet accounts use each password, by keyed hash. Cleared when locked.
    PasswordOccurrences _passwordOccurenceMap;

    ProVaultOrchestrator& _vault;
};

}  // namespace kelvaro
