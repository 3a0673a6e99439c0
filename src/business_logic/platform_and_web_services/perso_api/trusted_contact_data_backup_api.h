#pragma once
// The data backups a trusted contact holds for this vault.

#include <qcoro/qcorotask.h>

#include <QString>

#include <cstdint>
#include <optional>

namespace kelvaro {

// Operations of the personal server client (KelvaroApi).
class TrustedContactDataBackupAPI {
public:
    QCoro::Task<void> entrustContactWithDataBackups(QString contactRelationshipId, QString vaultId,
                                                    QString vaultAuthCode, std::int64_t deviceIndex,
                                                    QString encryptedDeviceBackups) const;
    // The backup the other side entrusted to this vault, or none.
    QCoro::Task<std::optional<QString>> getContactDataBackups(QString contactRelationshipId, QString vaultId,
                                                              QString vaultAuthCode, std::int64_t deviceIndex) const;
    QCoro::Task<void> stopTrustingContactWithDataBackups(QString contactRelationshipId, QString vaultId,
                                                         QString vaultAuthCode, std::int64_t deviceIndex) const;

protected:
    TrustedContactDataBackupAPI() = default;
    ~TrustedContactDataBackupAPI() = default;
};

}  // namespace kelvaro
