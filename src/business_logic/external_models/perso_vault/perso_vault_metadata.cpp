/*
 * Holds the device index, the sync fields and the last element index of a vault, and converts them
 * to and from JSON. fromJson and toJson use the same five member names, so a name changed in one
 * must change in the other.
 */
#include "business_logic/external_models/perso_vault/perso_vault_metadata.h"

#include "foundation/json_io.h"
#include "foundation/record_support.h"

namespace kelvaro {

// Both indexes start at -1, and the record cache's snapshot holds this value until the content's
// metadata is assigned.
PersoVaultMetadata PersoVaultMetadata::virgin() {
    return PersoVaultMetadata{-1, QString(), QString(), QString(), -1};
}

PersoVaultMetadata PersoVaultMetadata::fromJson(const boost::json::object& o) {
    PersoVaultMetadata m;
    m.currentDeviceIndex = json::readTruncatedInt(o, "currentDeviceIndex");
    m.syncID = json::readOptString(o, "syncID");
    m.syncAuthCode = json::readString(o, "syncAuthCode");
    m.syncKey = json::readString(o, "syncKey");
    m.lastElementIndex = json::readTruncatedInt(o, "lastElementIndex");
    return m;
}

boost::json::object PersoVaultMetadata::toJson() const {
    json::object o;
    o["currentDeviceIndex"] = currentDeviceIndex;
    // Without a syncID the member is still written, as null, rather than left out.
    o["syncID"] = syncID ? json::stringValue(*syncID) : json::value(nullptr);
    o["syncAuthCode"] = json::stringValue(syncAuthCode);
    o["syncKey"] = json::stringValue(syncKey);
    o["lastElementIndex"] = lastElementIndex;
    return o;
}

std::size_t PersoVaultMetadata::hash() const {
    return records::hashFields("PersoVaultMetadata", currentDeviceIndex, syncID, syncAuthCode, syncKey,
                               lastElementIndex);
}

// The two secret fields are passed by name alone, so their values cannot reach the text.
QString PersoVaultMetadata::toString() const {
    return records::TextForm(QStringLiteral("PersoVaultMetadata"))
        .field("currentDeviceIndex", currentDeviceIndex)
        .field("syncID", syncID)
        .secret("syncAuthCode")
        .secret("syncKey")
        .field("lastElementIndex", lastElementIndex)
        .done();
}

}  // namespace kelvaro
