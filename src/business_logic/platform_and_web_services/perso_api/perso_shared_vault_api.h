#pragma once
// The personal shared vaults between trusted contacts: their event logs, recipients and
// revocations. Every body names the calling vault and device.

#include "business_logic/external_models/perso_server/encrypted_event.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

namespace kelvaro {

// Operations of the personal server client (KelvaroApi).
class PersoSharedVaultAPI {
public:
    // The new shared vault's server id; 408 raises TimeOutAPIException first.
    QCoro::Task<QString> createSharedVault(QString vaultId, QString vaultAuthCode, std::int64_t deviceIndex) const;
    QCoro::Task<PersoVaultEventsResponse> getSharedVaultEvents(QString vaultId, QString vaultAuthCode,
                                                               std::int64_t lastSharedEventIndex,
                                                               std::int64_t deviceIndex, QString sharedVaultId) const;
    // Temporary id to the event index the server gave.
    QCoro::Task<std::map<std::int64_t, std::int64_t>> updateSharedVaultEvents(
        QString vaultId, QString vaultAuthCode, std::int64_t deviceIndex, QString sharedVaultId,
        std::vector<EncryptedEventQueueItem> encryptedEventsQueue,
        std::vector<EncryptedEvent> encryptedMissingEvents) const;
    QCoro::Task<void> updateSharedVaultDeviceSyncStatus(QString vaultId, QString vaultAuthCode, QString sharedVaultId,
                                                        std::int64_t deviceIndex, std::int64_t lastEventIndex,
                                                        std::vector<std::int64_t> missingEventIds) const;
    QCoro::Task<void> acknowledgeSharedVaultRevocation(QString vaultId, QString vaultAuthCode, std::int64_t deviceIndex,
                                                       QString sharedVaultId) const;
    QCoro::Task<void> inviteContactToSharedVault(QString vaultId, QString vaultAuthCode, std::int64_t deviceIndex,
                                                 QString sharedVaultId, QString contactRelationshipId,
                                                 std::vector<EncryptedEvent> allVaultEvents) const;
    QCoro::Task<void> removeRecipientFromSharedVault(QString vaultId, QString vaultAuthCode, std::int64_t deviceIndex,
                                                     QString sharedVaultId, QString recipientVaultId) const;

protected:
    PersoSharedVaultAPI() = default;
    ~PersoSharedVaultAPI() = default;
};

}  // namespace kelvaro
