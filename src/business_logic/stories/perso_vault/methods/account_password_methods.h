#pragma once
// What a personal vault's internet accounts tell the screens and the browser extensions: how many
// accounts use each password, the passwords one account had, and whether an account exists for
// an address. Owned by its vault, whose published state and events it reads; the counts follow
// every state published.

#include "business_logic/business_state/vault_state/perso_vault_state.h"
#include "business_logic/external_models/elements/password_history_entry.h"
#include "business_logic/services/password/password_occurrences.h"

#include <QFuture>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

class PersoVaultOrchestrator;

// Counts the passwords of the state's internet accounts into `counts` on a thread of Qt's shared
// pool, for a worker that meanwhile has other work on the same state: the state is only read.
// Waiting for the result makes the count on the waiting thread if no thread has begun it.
QFuture<PasswordOccurrences> countPasswordsAside(std::shared_ptr<const PersoVaultStateUnlocked> state,
                                                 PasswordOccurrences counts);

class AccountPasswordMethods {
public:
    explicit AccountPasswordMethods(PersoVaultOrchestrator& vault) : _vault(vault) {}
    AccountPasswordMethods(const AccountPasswordMethods&) = delete;
    AccountPasswordMethods& operator=(const AccountPasswordMethods&) = delete;

    void recomputePasswordOccurenceMap();
    int getPasswordOccurencesCount(const QString& password) const;
    // The passwords an internet account had, oldest first (empty ones left out).
    std::vector<PasswordHistoryEntry> getPasswordEditionHistory(const QString& id) const;
    // Whether an internet account of the state has the address's origin and, when given, the
    // login and the password. VaultLockedException while locked.
    bool hasExistingSameAccount(const QUrl& address, const std::optional<QString>& login,
                                const std::optional<QString>& password) const;

    // Counts made elsewhere (on a worker) for a state about to be published: the listener takes
    // them instead of hashing every password again on the UI thread.
    void offerCounts(std::shared_ptr<const PersoVaultStateUnlocked> state, std::optional<PasswordOccurrences> counts);
    // Empty counts under the same key, for a worker to fill.
    PasswordOccurrences emptyCounts() const { return _passwordOccurenceMap.emptyAlike(); }
    // The counts brought up to the state just published: those offered for it, or counted here.
    void followPublishedState();
    // Drops every count: they are kept only while the vault is unlocked.
    void forget();

private:
    // How many internet accounts use each password, by keyed hash. Cleared when locked.
    PasswordOccurrences _passwordOccurenceMap;
    // The state whose accounts _passwordOccurenceMap counts: while a state replaces it, only the
    // accounts that differ are counted again.
    std::weak_ptr<const PersoVaultStateUnlocked> _occurrencesOf;
    // The occurrences counted on the worker for the state they were counted for.
    std::shared_ptr<const PersoVaultStateUnlocked> _occurrencesCountedFor;
    std::optional<PasswordOccurrences> _occurrencesCounted;

    PersoVaultOrchestrator& _vault;
};

}  // namespace kelvaro
