#pragma once
// The recipients of the pro shared vaults: the search for colleagues, their keys and rights.

#include "business_logic/external_models/elements/access_level.h"
#include "business_logic/external_models/pro_server/pro_shared_vault_recipient.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace kelvaro {

// Operations of the pro server client (KelvaroProApi).
class KelvaroProApiSharedVaultRecipient {
public:
    QCoro::Task<std::vector<ProSharedVaultRecipientWithEmail>> getRecipientsForSharedVaults(std::int64_t sharedVaultId);
    QCoro::Task<QStringList> getMatchingEmailAddressesForSharing(QString emailAddressSearch);
    QCoro::Task<ProSharedVaultRecipientWithPublicKey> getRecipientPublicKey(QString emailAddress);
    // A recipient always starts blind: "accessLevel" is sent as "blind" whatever is given.
    QCoro::Task<void> addRecipientToSharedVault(AccessLevel accessLevel, QString encryptedSharedVaultKey,
                                                std::int64_t recipientId, std::int64_t sharedVaultId);
    QCoro::Task<void> updateRecipientsRightsOnSharedVault(std::vector<std::int64_t> recipientIds,
                                                          std::int64_t sharedVaultId, AccessLevel accessLevel);
    QCoro::Task<void> removeRecipientsFromSharedVault(std::vector<std::int64_t> recipientIds,
                                                      std::int64_t sharedVaultId);

protected:
    KelvaroProApiSharedVaultRecipient() = default;
    ~KelvaroProApiSharedVaultRecipient() = default;
};

}  // namespace kelvaro
