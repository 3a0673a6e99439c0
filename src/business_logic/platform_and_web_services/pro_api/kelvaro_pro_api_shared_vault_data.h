#pragma once
// The pro shared vaults' data: each an encrypted blob under its own key, stamped by the server.

#include "business_logic/external_models/elements/vault_stats.h"
#include "business_logic/external_models/pro_server/pro_shared_vault_remote_data.h"
#include "business_logic/external_models/pro_vault/shared_vault_content_details.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <cstdint>
#include <utility>

namespace kelvaro {

// Operations of the pro server client (KelvaroProApi).
class KelvaroProApiSharedVaultData {
public:
    QCoro::Task<ProSharedVaultRemoteData> getSharedVaultData(std::int64_t sharedVaultId);
    // The new "lastUpdatedAt".
    QCoro::Task<QString> updateSharedVaultData(SharedVaultContentDetails contentDetails, QString lastUpdatedAt,
                                               QString newEncryptedData, std::int64_t sharedVaultId,
                                               VaultStats vaultStats);
    // (shared vault id, lastUpdatedAt)
    QCoro::Task<std::pair<std::int64_t, QString>> createProSharedVault(QString encryptedData,
                                                                       QString encryptedSharedVaultKey, QString name);
    QCoro::Task<void> deleteSharedVaultData(std::int64_t sharedVaultId);
    QCoro::Task<void> renameSharedVaultData(QString newName, std::int64_t sharedVaultId);

protected:
    KelvaroProApiSharedVaultData() = default;
    ~KelvaroProApiSharedVaultData() = default;
};

}  // namespace kelvaro
