#pragma once
// A personal vault's trusted contacts: invitations, messages, and the backups of master passwords
// and of data that the vault and its contacts keep for each other. Owned by its vault, whose
// content, contact list and synchronisation it works through.

#include "business_logic/business_to_ui_model/contacts/trusted_contact_cache.h"
#include "business_logic/external_models/perso_server/physical_data_transfer.h"
#include "business_logic/external_models/perso_server/trusted_contact_data.h"
#include "business_logic/external_models/perso_server/trusted_contact_message.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace kelvaro {

class PersoVaultOrchestrator;

class PersoVaultContacts {
public:
    explicit PersoVaultContacts(PersoVaultOrchestrator& vault) : _vault(vault) {}
    PersoVaultContacts(const PersoVaultContacts&) = delete;
    PersoVaultContacts& operator=(const PersoVaultContacts&) = delete;

    // A fresh invitation code. A re-invitation reuses the relationship and key of the first
    // contact of that display name and fails when there is none.
    QCoro::Task<PhysicalDataTransferDTO> generateTrustedContactInvitation(QString myName, QString contactName,
                                                                          bool isReinvitation);
    // The invitation behind a code (invitation id, A, B); read on the invited vault.
    QCoro::Task<TrustedContactData> retrieveContactDataFromPairingCode(QString code);
    // Records the contact; the server's part is tried, reported on failure and completed by a
    // later pull.
    QCoro::Task<void> acceptTrustedContactRelationship(TrustedContactData data, QString contactName);
    QCoro::Task<void> revokeTrustedContact(QString contactRelationshipId);
    QCoro::Task<void> editTrustedContact(QString contactRelationshipId, QString name);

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

    QCoro::Task<void> initDataBackupWithTrustedContactRAW(QString contactRelationshipId);
    QCoro::Task<void> initDataBackupWithTrustedContact(QString contactRelationshipId);
    QCoro::Task<void> cancelDataBackupWithTrustedContact(QString contactRelationshipId);
    // Hands back the backup that contact entrusted to this vault, as a one-time data-recovery
    // transfer.
    QCoro::Task<PhysicalDataTransferDTO> sendContactDataBackupToRestore(QString contactRelationshipId);

    // Pulls a contact's messages; whether the vault changed, and the failure met (a
    // KelvaroException) if any.
    QCoro::Task<std::pair<bool, std::exception_ptr>> pullTrustedContactEvents(QString contactRelationshipId);
    // Refreshes the backups held by contacts when needed; reports and swallows its own failures.
    QCoro::Task<void> forceUpdateBackupsIfNeeded();
    // The working contact list from the events.
    void refreshTrustedContactList();
    // Sends the contact a new backup of this vault's master passwords; with ownPassword, as this
    // device's password (a change not made yet).
    QCoro::Task<void> createDataBackupWithContact(QString contactRelationshipId, QString contactSecretKey,
                                                  std::optional<QString> ownPassword = std::nullopt);
    // The working contact list; std::logic_error before the first unlock or creation.
    std::vector<TrustedContactCache>& trustedContacts();

private:
    friend class PersoVaultOrchestrator;

    // The message under the contact key; RevokedContactException when the contact left.
    QCoro::Task<void> _sendMessageToTrustedContact(TrustedContactCache contact, TrustedContactMessage message);
    // The first contact of that relationship; std::out_of_range when there is none.
    TrustedContactCache _trustedContact(const QString& contactRelationshipId) const;
    // The master password of each device of the unlocked state, in the state's order: this
    // device's is the one in memory; another's is its last "updateMasterPassword", else the
    // last one of any device logged before its addition (the password it was paired under),
    // else the built-in no-password value. ownPassword, when given, is this device's.
    std::vector<QString> _masterPasswordsOfDevices(const std::optional<QString>& ownPassword = std::nullopt) const;
    // Leaves the data on the server under a fresh pair of codes (A for the server, A+B the
    // password) and gives the code to carry.
    QCoro::Task<PhysicalDataTransferDTO> _sendOneTimeTransfer(QString data, PhysicalDataTransferType type);

    // Emptied when the vault locks; none before it is first opened.
    std::optional<std::vector<TrustedContactCache>> _trustedContacts;

    PersoVaultOrchestrator& _vault;
};

}  // namespace kelvaro
