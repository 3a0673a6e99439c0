// The operations of the method families that come later (synchronisation, shared vaults,
// trusted contacts, data backups), in their simplest form until those families replace them.

#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"

#include <stdexcept>

namespace kelvaro {

QCoro::Task<void> PersoVaultOrchestrator::launchDeviceSynchro(SyncScope*) {
    co_return;  // no server exchange yet: the queue stays in the vault file
}

QCoro::Task<void> PersoVaultOrchestrator::_refreshSharedVaultList() {
    co_return;  // no personal shared vault is opened yet
}

void PersoVaultOrchestrator::_refreshTrustedContactList() {
    if (!_rawContent) return;
    if (!_trustedContacts) _trustedContacts.emplace();
}

QCoro::Task<void> PersoVaultOrchestrator::_createDataBackupWithContact(QString, QString) {
    // Unreachable while the contact list stays empty.
    throw std::logic_error("data backups with trusted contacts are not available yet");
    co_return;
}

}  // namespace kelvaro
