// The operations of the method families that come later (backups, trusted contacts,
// data backups), in their simplest form until those families replace them.

#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"

#include <stdexcept>

namespace kelvaro {

void PersoVaultOrchestrator::_refreshTrustedContactList() {
    if (!_rawContent) return;
    if (!_trustedContacts) _trustedContacts.emplace();
}

QCoro::Task<std::pair<bool, std::exception_ptr>> PersoVaultOrchestrator::_pullTrustedContactEvents(QString) {
    co_return std::pair<bool, std::exception_ptr>{false, nullptr};  // no contact messages yet
}

QCoro::Task<void> PersoVaultOrchestrator::_forceUpdateBackupsIfNeeded() {
    co_return;  // no backups held by contacts yet
}

QCoro::Task<void> PersoVaultOrchestrator::_createDataBackupWithContact(QString, QString) {
    // Unreachable while the contact list stays empty.
    throw std::logic_error("data backups with trusted contacts are not available yet");
    co_return;
}

}  // namespace kelvaro
