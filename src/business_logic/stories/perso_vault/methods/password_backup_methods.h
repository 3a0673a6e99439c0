#pragma once
// A personal vault's master-password backups with trusted contacts: its password-backup key handed
// to a contact, withdrawn and sent again; the keys a contact entrusted to this vault handed back;
// and the devices of the vault still using another master password. Owned by its vault, whose
// events and contact list it reads.

#include "business_logic/external_models/perso_server/physical_data_transfer.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace kelvaro {

class PersoVaultOrchestrator;

class PasswordBackupMethods {
public:
    explicit PasswordBackupMethods(PersoVaultOrchestrator& vault) : _vault(vault) {}
    PasswordBackupMethods(const PasswordBackupMethods&) = delete;
    PasswordBackupMethods& operator=(const PasswordBackupMethods&) = delete;

    QCoro::Task<void> initMasterPasswordBackupWithTrustedContactRAW(QString contactRelationshipId);
    QCoro::Task<void> initMasterPasswordBackupWithTrustedContact(QString contactRelationshipId);
    QCoro::Task<void> cancelMasterPasswordBackupWithTrustedContact(QString contactRelationshipId);
    QCoro::Task<void> forceRefreshPasswordBackupOnContactsSide(QString passwordBackupKey, QString contactRelationshipId,
                                                               QString contactSecretKey);
    // Hands back the keys received from that contact (all of them as a JSON array, or the
    // newest alone) as a one-time password-recovery transfer.
    QCoro::Task<PhysicalDataTransferDTO> sendContactMasterPasswordBackup(QString contactRelationshipId, bool allKeys);
    // The names of the devices whose master password is not this device's; empty while locked.
    std::vector<QString> getDevicesHavingOtherMasterPassword() const;

    // The master password of each device of the unlocked state, in the state's order: this
    // device's is the one in memory; another's is its last "updateMasterPassword", else the
    // last one of any device logged before its addition (the password it was paired under),
    // else the built-in no-password value. ownPassword, when given, is this device's.
    std::vector<QString> masterPasswordsOfDevices(const std::optional<QString>& ownPassword = std::nullopt) const;

private:
    PersoVaultOrchestrator& _vault;
};

}  // namespace kelvaro
