#pragma once
// The vault's event log on the personal server and its devices: every call is version 2 and names
// the vault by its synchronisation id and authentication code.

#include "business_logic/external_models/perso_server/device_sync_status_response.h"
#include "business_logic/external_models/perso_server/encrypted_event.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

namespace kelvaro {

// Operations of the personal server client (KelvaroApi).
class PersoVaultSyncAPI {
public:
    // The new vault's synchronisation id.
    QCoro::Task<QString> getVaultSyncID(QString syncAuthCode) const;
    QCoro::Task<PersoVaultEventsResponse> getPersoVaultEvents(QString vaultSyncId, QString syncAuthCode,
                                                              std::int64_t lastEventIndex,
                                                              std::int64_t deviceIndex) const;
    // Temporary id to the event index the server gave.
    QCoro::Task<std::map<std::int64_t, std::int64_t>> updatePersoVaultEvents(
        QString vaultSyncId, QString syncAuthCode, std::int64_t deviceIndex,
        std::vector<EncryptedEventQueueItem> encryptedEventsQueue,
        std::vector<EncryptedEvent> encryptedMissingEvents) const;
    QCoro::Task<std::vector<DeviceSyncStatusResponse>> listDeviceSyncStatuses(QString vaultSyncId, QString syncAuthCode,
                                                                              std::int64_t deviceIndex) const;
    QCoro::Task<void> updateDeviceSyncStatus(QString vaultSyncId, QString syncAuthCode, std::int64_t deviceIndex,
                                             std::int64_t lastEventIndex,
                                             std::vector<std::int64_t> missingEventIds) const;
    QCoro::Task<std::vector<ServerEventResponse>> getAllPersoVaultEvents(QString vaultSyncId,
                                                                         QString syncAuthCode) const;
    QCoro::Task<void> revokeDevice(std::int64_t deviceIndex, std::int64_t deviceToRevokeIndex, QString syncAuthCode,
                                   QString vaultId) const;

protected:
    PersoVaultSyncAPI() = default;
    ~PersoVaultSyncAPI() = default;
};

}  // namespace kelvaro
