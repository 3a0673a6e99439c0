/*
 * Maps one shared vault record to JSON and back under the same six member names, so an object
 * written by toJson can be read by fromJson. The encrypted data and key pass through as text.
 */
#include "business_logic/external_models/pro_server/pro_shared_vault_remote_data.h"

#include "foundation/json_io.h"

namespace kelvaro {

ProSharedVaultRemoteData ProSharedVaultRemoteData::fromJson(const boost::json::object& o) {
    ProSharedVaultRemoteData d;
    d.id = json::readStrictInt(o, "id");
    d.name = json::readString(o, "name");
    // An unknown level is not remembered: read as blind, it is written by toJson under the name of
    // BlindAccess.
    d.accessLevel = fromName<AccessLevel>(json::readOptString(o, "accessLevel"));
    d.encryptedData = json::readString(o, "encryptedData");
    d.encryptedKey = json::readString(o, "encryptedKey");
    d.lastUpdatedAt = json::readString(o, "lastUpdatedAt");
    return d;
}

boost::json::object ProSharedVaultRemoteData::toJson() const {
    json::object o;
    o["id"] = id;
    o["name"] = json::stringValue(name);
    o["accessLevel"] = json::stringValue(toName(accessLevel));
    o["encryptedData"] = json::stringValue(encryptedData);
    o["encryptedKey"] = json::stringValue(encryptedKey);
    o["lastUpdatedAt"] = json::stringValue(lastUpdatedAt);
    return o;
}

}  // namespace kelvaro
