#pragma once
// The public key with which a professional device lets the administrator reset the
// user's master password.

#include <boost/json/fwd.hpp>

#include <QString>

namespace kelvaro {

struct DevicePasswordBackupPublicKey {
    QString deviceId;
    QString publicKey;  // base64 of the public half; the private half stays on the device

    // Throws JsonFormatError.
    static DevicePasswordBackupPublicKey fromJson(const boost::json::object& json);
    boost::json::object toJson() const;

    bool operator==(const DevicePasswordBackupPublicKey& other) const = default;
    std::size_t hash() const;
    QString toString() const;
};

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::DevicePasswordBackupPublicKey> {
    std::size_t operator()(const kelvaro::DevicePasswordBackupPublicKey& r) const noexcept { return r.hash(); }
};
