#pragma once
// A personal vault's data backups with trusted contacts: its synchronisation secrets entrusted to
// a contact, one copy per master password in use on its devices, withdrawn, and the backup a
// contact entrusted to this vault handed back. Owned by its vault, whose metadata and contact
// list it reads.

#include "business_logic/external_models/perso_server/physical_data_transfer.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kelvaro {

class PersoVaultOrchestrator;

class DataBackupMethods {
public:
    explicit DataBackupMethods(PersoVaultOrchestrator& vault) : _vault(vault) {}
    DataBackupMethods(const DataBackupMethods&) = delete;
    DataBackupMethods& operator=(const DataBackupMethods&) = delete;

    QCoro::Task<void> initDataBackupWithTrustedContactRAW(QString contactRelationshipId);
    QCoro::Task<void> initDataBackupWithTrustedContact(QString contactRelationshipId);
    QCoro::Task<void> cancelDataBackupWithTrustedContact(QString contactRelationshipId);
    // Hands back the backup that contact entrusted to this vault, as a one-time data-recovery
    // transfer.
    QCoro::Task<PhysicalDataTransferDTO> sendContactDataBackupToRestore(QString contactRelationshipId);
    // Sends the contact a new backup of this vault's master passwords; with ownPassword, as this
    // device's password (a change not made yet).
    QCoro::Task<void> _createDataBackupWithContact(QString contactRelationshipId, QString contactSecretKey,
                                                   std::optional<QString> ownPassword = std::nullopt);

private:
    PersoVaultOrchestrator& _vault;
};

}  // namespace kelvaro
