#pragma once
// The pro vault's own data on the server: one encrypted blob stamped by the server, uploaded
// from the stamp it was based on.

#include "business_logic/external_models/elements/vault_stats.h"
#include "business_logic/external_models/pro_server/pro_data_response.h"
#include "business_logic/platform_and_web_services/pro_api/pro_api_results.h"

#include <qcoro/qcorotask.h>

#include <QString>

namespace kelvaro {

// Operations of the pro server client (KelvaroProApi).
class KelvaroProApiVaultData {
public:
    inline static const QString kGetVaultDataTag = QStringLiteral("KelvaroProApiAuthentication.getVaultData");

    QCoro::Task<ProDataResponse> getVaultData();
    // The new "lastUpdatedAt".
    QCoro::Task<QString> updateVaultData(QString lastUpdatedAt, QString newEncryptedData, VaultStats vaultStats);
    // The first upload; an "expired" challenge is replaced by a fresh one, once.
    QCoro::Task<AddProVaultDataResult> addProVaultData(QString deviceChallengeResponse, QString newEncryptedData,
                                                       QString sharingPublicKey);

protected:
    KelvaroProApiVaultData() = default;
    ~KelvaroProApiVaultData() = default;
};

}  // namespace kelvaro
