#pragma once
// The relationship with one trusted contact: its creation, clean-up and revocation.

#include <qcoro/qcorotask.h>

#include <QString>

#include <cstdint>

namespace kelvaro {

// Operations of the personal server client (KelvaroApi).
class TrustedContactRelationshipAPI {
public:
    // The new relationship's id.
    QCoro::Task<QString> createTrustedContactRelationship(QString vaultId, QString vaultAuthCode,
                                                          std::int64_t deviceIndex) const;
    QCoro::Task<void> cleanupContactRelationship(QString contactRelationshipId, QString vaultId, QString vaultAuthCode,
                                                 std::int64_t deviceIndex) const;
    QCoro::Task<void> revokeContactRelationship(QString contactRelationshipId, QString vaultId, QString vaultAuthCode,
                                                std::int64_t deviceIndex) const;

protected:
    TrustedContactRelationshipAPI() = default;
    ~TrustedContactRelationshipAPI() = default;
};

}  // namespace kelvaro
