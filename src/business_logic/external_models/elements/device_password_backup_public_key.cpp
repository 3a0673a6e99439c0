/*
 * Carries a device id and its public key between the record and JSON, with a hash and a text form.
 * Both members are required texts, and the key is not checked to be base64 here.
 */
#include "business_logic/external_models/elements/device_password_backup_public_key.h"

#include "business_logic/external_models/elements/element_record_support.h"
#include "foundation/json_io.h"

namespace kelvaro {

using namespace element_records;

DevicePasswordBackupPublicKey DevicePasswordBackupPublicKey::fromJson(const boost::json::object& json) {
    // The order follows the struct's declaration; both are QString, so a swap would go unnoticed
    // by the compiler.
    return DevicePasswordBackupPublicKey{json::readString(json, "deviceId"), json::readString(json, "publicKey")};
}

boost::json::object DevicePasswordBackupPublicKey::toJson() const {
    boost::json::object o;
    o["deviceId"] = json::stringValue(deviceId);
    o["publicKey"] = json::stringValue(publicKey);
    return o;
}

std::size_t DevicePasswordBackupPublicKey::hash() const {
    return hashFields("DevicePasswordBackupPublicKey", deviceId, publicKey);
}

QString DevicePasswordBackupPublicKey::toString() const {
    // Nothing is hidden, as the record holds only the public half.
    return TextForm("DevicePasswordBackupPublicKey").field("deviceId", deviceId).field("publicKey", publicKey).done();
}

}  // namespace kelvaro
