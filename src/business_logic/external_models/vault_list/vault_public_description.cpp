/*
 * Reads and writes the two kinds of vault list entry, and gives them a hash and a text. A pro
 * entry hands its "config" and "deviceMetadata" objects to those types' own readers and writers
 * and keeps the metadata behind a shared pointer. That pointer takes part in equality and hash by
 * address, so reading the same JSON twice gives two pro entries that are not equal.
 */
#include "business_logic/external_models/vault_list/vault_public_description.h"

#include "foundation/json_io.h"
#include "foundation/record_support.h"

namespace kelvaro {

PersoVaultPublicDescription PersoVaultPublicDescription::fromJson(const boost::json::object& o) {
    return PersoVaultPublicDescription{json::readTruncatedInt(o, "index"), json::readString(o, "name")};
}

boost::json::object PersoVaultPublicDescription::toJson() const {
    json::object o;
    o["index"] = index;
    o["name"] = json::stringValue(name);
    return o;
}

std::size_t PersoVaultPublicDescription::hash() const {
    return records::hashFields("PersoVaultPublicDescription", index, name);
}

QString PersoVaultPublicDescription::toString() const {
    return records::TextForm(QStringLiteral("PersoVaultPublicDescription"))
        .field("index", index)
        .field("name", name)
        .done();
}

ProVaultPublicDescription ProVaultPublicDescription::fromJson(const boost::json::object& o) {
    ProVaultPublicDescription d;
    d.index = json::readTruncatedInt(o, "index");
    d.deviceId = json::readString(o, "deviceId");
    d.email = json::readString(o, "email");
    d.config = ProVaultConfig::fromJson(json::readObject(o, "config"));
    d.serverUrl = json::readString(o, "serverUrl");
    // A new record is made on each read; to keep two entries equal, copy the entry and with it the
    // pointer.
    d.deviceMetadata = std::make_shared<const ProVaultDeviceMetadata>(
        ProVaultDeviceMetadata::fromJson(json::readObject(o, "deviceMetadata")));
    return d;
}

boost::json::object ProVaultPublicDescription::toJson() const {
    json::object o;
    o["index"] = index;
    o["deviceId"] = json::stringValue(deviceId);
    o["email"] = json::stringValue(email);
    o["config"] = config.toJson();
    o["serverUrl"] = json::stringValue(serverUrl);
    // A null pointer is written as a default record, with empty texts and msi, so the key always
    // holds an object that the reader can take.
    o["deviceMetadata"] = (deviceMetadata ? *deviceMetadata : ProVaultDeviceMetadata()).toJson();
    return o;
}

std::size_t ProVaultPublicDescription::hash() const {
    std::size_t h = records::hashFields("ProVaultPublicDescription", index, deviceId, email, serverUrl);
    h = records::combine(h, config.hash());
    // The address is hashed, not the contents, to agree with operator==. The value therefore
    // changes from run to run and must not be stored.
    return records::combine(h, std::hash<const void*>{}(deviceMetadata.get()));
}

QString ProVaultPublicDescription::toString() const {
    return records::TextForm(QStringLiteral("ProVaultPublicDescription"))
        .field("index", index)
        .field("deviceId", deviceId)
        .field("email", email)
        .raw("config", config.toString())
        .field("serverUrl", serverUrl)
        .raw("deviceMetadata", deviceMetadata ? deviceMetadata->toString() : QStringLiteral("null"))
        .done();
}

std::int64_t vaultIndexOf(const VaultPublicDescription& description) {
    // Both alternatives have an index of the same type, which the single lambda needs; a new kind
    // of entry must have one too.
    return std::visit([](const auto& d) { return d.index; }, description);
}

}  // namespace kelvaro
