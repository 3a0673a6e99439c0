#pragma once
// The key pair with which a user receives professional shared vaults, as the professional
// vault's content stores it: {"public": ..., "private": ...}, both standard Base64.
//
// The cryptography's own key-pair type lives in a lower library than the contents; this
// record carries the same two texts under the same member names.

#include <boost/json/fwd.hpp>

#include <QString>

namespace kelvaro {

struct SharingKeyPair {
    QString publicKey;   // "public"
    QString privateKey;  // "private"

    // Both keys are required texts; throws JsonFormatError.
    static SharingKeyPair fromJson(const boost::json::object& json);
    boost::json::object toJson() const;

    bool operator==(const SharingKeyPair& other) const = default;
    std::size_t hash() const;
    QString toString() const;  // the public key only
};

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::SharingKeyPair> {
    std::size_t operator()(const kelvaro::SharingKeyPair& r) const noexcept { return r.hash(); }
};
