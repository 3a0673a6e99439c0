/*
 * Turns the server's data answer into a record, member by member, passing each shared vault on to
 * ProSharedVaultRemoteData. The encrypted texts are copied as they come; nothing is decrypted
 * here.
 */
#include "business_logic/external_models/pro_server/pro_data_response.h"

#include "foundation/json_io.h"

namespace kelvaro {

ProDataResponse ProDataResponse::fromMap(const boost::json::object& o) {
    ProDataResponse r;
    r.encryptedData = json::readString(o, "encryptedData");
    r.lastUpdatedAt = json::readString(o, "lastUpdatedAt");
    for (const auto& e : json::readArray(o, "sharedVaults"))
        r.sharedVaults.push_back(ProSharedVaultRemoteData::fromJson(json::asObject(e, "sharedVaults")));
    r.allowedToExport = json::readBool(o, "allowedToExport");
    r.allowedOffline = json::readBool(o, "allowedOffline");
    // Absence is kept rather than replaced by 0, so a caller can tell no delay from a delay of
    // zero seconds.
    r.defaultAutolockDelay = json::readOptStrictInt(o, "defaultAutolockDelay");
    r.maxAutolockDelay = json::readOptStrictInt(o, "maxAutolockDelay");
    r.needsPasswordBackup = json::readBool(o, "needsPasswordBackup");
    return r;
}

}  // namespace kelvaro
