/*
 * Turns a device's password backup into JSON, a hash and a printable text, each built from the
 * same two fields.
 */
#include "business_logic/external_models/pro_vault/pro_password_backup.h"

#include "business_logic/external_models/elements/element_record_support.h"
#include "foundation/json_io.h"

namespace kelvaro {

boost::json::object ProPasswordBackup::toJson() const {
    boost::json::object o;
    o["encryptedPassword"] = json::stringValue(encryptedPassword);
    o["deviceId"] = json::stringValue(deviceId);
    return o;
}

// Covers both fields that the defaulted equality compares, so equal backups hash alike.
std::size_t ProPasswordBackup::hash() const {
    return element_records::hashFields("ProPasswordBackup", encryptedPassword, deviceId);
}

// The sealed password is named without its value being passed on.
QString ProPasswordBackup::toString() const {
    return element_records::TextForm("ProPasswordBackup")
        .secret("encryptedPassword")
        .field("deviceId", deviceId)
        .done();
}

}  // namespace kelvaro
