/*
 * Converts the two backup records to and from JSON objects, using the same key names in both
 * directions so that what toJson writes, fromJson can read. The text forms name the secret fields
 * without passing on their values, so a record can be printed without giving them away.
 */
#include "business_logic/external_models/perso_server/data_backup.h"

#include "foundation/json_io.h"
#include "foundation/record_support.h"

namespace kelvaro {

DataBackupToEncrypt DataBackupToEncrypt::fromJson(const boost::json::object& o) {
    return DataBackupToEncrypt{json::readString(o, "syncKey"), json::readString(o, "authCode")};
}

boost::json::object DataBackupToEncrypt::toJson() const {
    json::object o;
    o["syncKey"] = json::stringValue(syncKey);
    o["authCode"] = json::stringValue(authCode);
    return o;
}

// Takes the same two fields the defaulted operator== compares, since equal payloads must hash
// alike; a field added to the struct belongs here too.
std::size_t DataBackupToEncrypt::hash() const {
    return records::hashFields("DataBackupToEncrypt", syncKey, authCode);
}

QString DataBackupToEncrypt::toString() const {
    return records::TextForm(QStringLiteral("DataBackupToEncrypt")).secret("syncKey").secret("authCode").done();
}

DataBackupToRestore DataBackupToRestore::fromJson(const boost::json::object& o) {
    return DataBackupToRestore{json::readString(o, "contactSyncID"), json::readString(o, "encryptedDataBackup")};
}

boost::json::object DataBackupToRestore::toJson() const {
    json::object o;
    o["contactSyncID"] = json::stringValue(contactSyncID);
    o["encryptedDataBackup"] = json::stringValue(encryptedDataBackup);
    return o;
}

QString DataBackupToRestore::toString() const {
    return records::TextForm(QStringLiteral("DataBackupToRestore"))
        .field("contactSyncID", contactSyncID)
        .secret("encryptedDataBackup")
        .done();
}

}  // namespace kelvaro
