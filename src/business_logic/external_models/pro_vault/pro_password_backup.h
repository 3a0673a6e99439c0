#pragma once
// A master-password backup for one device of a professional vault: the master password
// sealed with that device's backup public key, for the administrator's password reset.

#include <boost/json/fwd.hpp>

#include <QString>

namespace kelvaro {

struct ProPasswordBackup {
    QString encryptedPassword;  // sealed box of the UTF-8 master password, standard Base64
    QString deviceId;

    // {"encryptedPassword", "deviceId"}, in this order.
    boost::json::object toJson() const;

    bool operator==(const ProPasswordBackup& other) const = default;
    std::size_t hash() const;
    QString toString() const;  // without the sealed password
};

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::ProPasswordBackup> {
    std::size_t operator()(const kelvaro::ProPasswordBackup& r) const noexcept { return r.hash(); }
};
