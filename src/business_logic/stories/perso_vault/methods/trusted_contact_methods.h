#pragma once
// A personal vault's trusted contacts: invitations, acceptance, renaming, revocation, the messages
// sent to a contact and those pulled from it, and the working contact list rebuilt from the
// vault's events. Owned by its vault, whose content and synchronisation it works through.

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

class TrustedContactMethods {
public:
    explicit TrustedContactMethods(PersoVaultOrchestrator& vault) : _vault(vault) {}
    TrustedContactMethods(const TrustedContactMethods&) = delete;
    TrustedContactMethods& operator=(const TrustedContactMethods&) = delete;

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

    // Pulls a contact's messages; whether the vault changed, and the failure met (a
    // KelvaroException) if any.
    QCoro::Task<std::pair<bool, std::exception_ptr>> _pullTrustedContactEvents(QString contactRelationshipId);
    // The working contact list from the events.
    void _refreshTrustedContactList();
    // The working contact list; std::logic_error before the first unlock or creation.
    std::vector<TrustedContactCache>& trustedContacts();

private:
    friend class PersoVaultOrchestrator;
    friend class PasswordBackupMethods;
    friend class DataBackupMethods;

    // The message under the contact key; RevokedContactException when the contact left.
    QCoro::Task<void> _sendMessageToTrustedContact(TrustedContactCache contact, TrustedContactMessage message);
    // The first contact of that relationship; std::out_of_range when there is none.
    TrustedContactCache _trustedContact(const QString& contactRelationshipId) const;
    // Emptied when the vault locks; none before it is first opened.
    std::optional<std::vector<TrustedContactCache>> _trustedContacts;

    PersoVaultOrchestrator& _vault;
};

}  // namespace kelvaro
