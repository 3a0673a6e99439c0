/*
 * Reads and writes the content of an invitation, reads the server's answer to one, and gives the
 * contact record its hash and text form. The invitation's reader and writer differ in the spelling
 * of one key, so they are not exact mirrors of each other.
 */
#include "business_logic/external_models/perso_server/trusted_contact_data.h"

#include "business_logic/external_models/server_records/record_json.h"
#include "foundation/json_io.h"
#include "foundation/record_support.h"

namespace kelvaro {

TrustedContactData TrustedContactData::fromJson(const boost::json::object& o) {
    TrustedContactData d;
    d.secretKey = json::readString(o, "secretKey");
    d.name = json::readString(o, "name");
    d.contactRelationshipID = json::readString(o, "contactRelationshipID");
    d.serverVaultID = json::readOptString(o, "serverVaultID");
    return d;
}

boost::json::object TrustedContactData::toJson() const {
    json::object o;
    o["secretKey"] = json::stringValue(secretKey);
    o["name"] = json::stringValue(name);
    o["contactRelationshipID"] = json::stringValue(contactRelationshipID);
    // An unset id is written as an explicit null, so the key is present in every output. The
    // reader above looks for "serverVaultID" instead, so an id written here is not found under the
    // key it reads.
    o["serverVaultId"] = serverVaultID ? json::stringValue(*serverVaultID) : json::value(nullptr);
    return o;
}

TrustedContactInvitationResponse TrustedContactInvitationResponse::fromMap(const boost::json::object& o) {
    TrustedContactInvitationResponse r;
    r.invitationId = json::readString(o, "invitationId");
    r.expirationDate = records::readDate(o, "expirationDate");
    return r;
}

// Covers all eight fields that the defaulted operator== compares; equal contacts must hash alike
// for use in hashed containers.
std::size_t TrustedContactDTO::hash() const {
    return records::hashFields("TrustedContactDTO", id, name, serverVaultID, invitationPending, hasMyDataBackup,
                               iHaveHisDataBackup, hasMyMasterPasswordBackup, iHaveHisMasterPasswordBackup);
}

QString TrustedContactDTO::toString() const {
    return records::TextForm(QStringLiteral("TrustedContactDTO"))
        .field("id", id)
        .field("name", name)
        .field("serverVaultID", serverVaultID)
        .field("invitationPending", invitationPending)
        .field("hasMyDataBackup", hasMyDataBackup)
        .field("iHaveHisDataBackup", iHaveHisDataBackup)
        .field("hasMyMasterPasswordBackup", hasMyMasterPasswordBackup)
        .field("iHaveHisMasterPasswordBackup", iHaveHisMasterPasswordBackup)
        .done();
}

}  // namespace kelvaro
