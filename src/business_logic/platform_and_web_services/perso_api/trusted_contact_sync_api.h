#pragma once
// The messages between two trusted contacts, relayed by the personal server.

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

#include <cstdint>

namespace kelvaro {

// Operations of the personal server client (KelvaroApi).
class TrustedContactSyncAPI {
public:
    QCoro::Task<void> sendMessageToTrustedContact(QString vaultId, QString vaultAuthCode, std::int64_t deviceIndex,
                                                  QString contactRelationshipId, QString encryptedMessage) const;
    // The messages waiting for this vault.
    QCoro::Task<QStringList> getContactMessages(QString contactRelationshipId, QString vaultId, QString vaultAuthCode,
                                                std::int64_t deviceIndex) const;
    QCoro::Task<void> cleanUpContactMessages(QString contactRelationshipId, QString vaultId, QString vaultAuthCode,
                                             std::int64_t deviceIndex) const;

protected:
    TrustedContactSyncAPI() = default;
    ~TrustedContactSyncAPI() = default;
};

}  // namespace kelvaro
