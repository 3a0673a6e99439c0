#pragma once
// Trusted-contact invitations and the contact as the personal vault state shows it.

#include "foundation/date_time.h"

#include <boost/json/fwd.hpp>

#include <QString>

#include <cstddef>
#include <optional>

namespace kelvaro {

// The content of an invitation. No equality or text form of its own (it holds the key).
struct TrustedContactData {
    QString secretKey;  // the contact key
    QString name;       // the inviter's name as the invitee will see it
    QString contactRelationshipID;
    std::optional<QString> serverVaultID;  // never set by invitations

    // Peers read "serverVaultID" but write "serverVaultId": both spellings are kept as
    // they are on the wire.
    static TrustedContactData fromJson(const boost::json::object& json);
    boost::json::object toJson() const;  // {"secretKey", "name", "contactRelationshipID", "serverVaultId"}
};

struct TrustedContactInvitationResponse {
    QString invitationId;
    DateTime expirationDate;

    static TrustedContactInvitationResponse fromMap(const boost::json::object& json);
};

// A trusted contact as the personal vault state shows it; compared by value.
struct TrustedContactDTO {
    QString id;  // the contactRelationshipID
    QString name;
    std::optional<QString> serverVaultID;
    bool invitationPending = true;
    bool hasMyDataBackup = false;
    bool iHaveHisDataBackup = false;
    bool hasMyMasterPasswordBackup = false;
    bool iHaveHisMasterPasswordBackup = false;

    bool operator==(const TrustedContactDTO&) const = default;
    std::size_t hash() const;
    QString toString() const;
};

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::TrustedContactDTO> {
    std::size_t operator()(const kelvaro::TrustedContactDTO& v) const noexcept { return v.hash(); }
};
