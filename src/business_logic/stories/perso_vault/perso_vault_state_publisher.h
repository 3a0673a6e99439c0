#pragma once
// The state a personal vault publishes: every event of its log and of its shared vaults folded
// into the value the screens observe, the fold kept from one rebuild to the next, and the
// browser extensions told. Owned by its vault, whose content it reads and whose value it sets.

#include "business_logic/business_state/vault_state/perso_vault_state.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace kelvaro {

class PersoVaultOrchestrator;

class PersoVaultStatePublisher {
public:
    explicit PersoVaultStatePublisher(PersoVaultOrchestrator& vault) : _vault(vault) {}
    PersoVaultStatePublisher(const PersoVaultStatePublisher&) = delete;
    PersoVaultStatePublisher& operator=(const PersoVaultStatePublisher&) = delete;

    // Folds every event (and the shared vaults' events) into a new state and publishes it.
    std::shared_ptr<const PersoVaultStateUnlocked> initWithEvents();
    // initWithEvents, then tells the browser extensions to refresh.
    void _rebuildFullState();
    // The same over several turns of the loop for a large vault: the fold in this one, the
    // publication in a later one. A rebuild published meanwhile wins; a fold that gives back
    // the state shown publishes nothing.
    QCoro::Task<void> rebuildFullStateInTurns();

private:
    friend class PersoVaultOrchestrator;
    friend class AuthMethods;

    // Every event folded into a new state, not published.
    std::shared_ptr<const PersoVaultStateUnlocked> _foldAll();
    // Publishes a state folded elsewhere, as _rebuildFullState does with the one it folds.
    void _publishFolded(std::shared_ptr<const PersoVaultStateUnlocked> state);
    // Replaces the published state unless a wipe is pending; the replaced one is freed away.
    void _replaceState(std::shared_ptr<const PersoVaultStateUnlocked> state);
    // What a lock shows at once: the vault leaves the screens and the browser extensions.
    void _publishLocked();

    // The fold kept from one rebuild to the next (made by the opening's worker); it holds
    // decrypted states, so it goes when the vault locks.
    PersoVaultLogFold _logFold;

    PersoVaultOrchestrator& _vault;
};

}  // namespace kelvaro
