#pragma once
// Invitations of trusted contacts: the inviter posts the contact data encrypted under the whole
// invitation code, the invited side reads it back with the server's half.

#include "business_logic/external_models/perso_server/trusted_contact_data.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <cstdint>

namespace kelvaro {

// Operations of the personal server client (KelvaroApi).
class TrustedContactInvitationAPI {
public:
    QCoro::Task<TrustedContactInvitationResponse> generateContactInvitation(QString vaultId, QString vaultAuthCode,
                                                                            std::int64_t deviceIndex,
                                                                            QString encryptedContactData,
                                                                            QString invitationAuthCode,
                                                                            QString contactRelationshipId) const;
    // The invitation's encrypted contact data.
    QCoro::Task<QString> getContactInvitationData(QString vaultId, QString vaultAuthCode, std::int64_t deviceIndex,
                                                  QString invitationId, QString invitationAuthCode) const;
    QCoro::Task<QString> getContactVaultId(QString contactRelationshipId, QString vaultId, QString vaultAuthCode,
                                           std::int64_t deviceIndex) const;

protected:
    TrustedContactInvitationAPI() = default;
    ~TrustedContactInvitationAPI() = default;
};

}  // namespace kelvaro
