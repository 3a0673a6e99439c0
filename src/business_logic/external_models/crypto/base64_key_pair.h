#pragma once
// A key pair held as base64 texts (X25519 and Ed25519 alike), stored and exchanged as
// the JSON object {"public", "private"}.

#include <QHashFunctions>
#include <QString>

#include <boost/json/fwd.hpp>

namespace kelvaro {

struct Base64KeyPair {
    QString publicKey;   // "public"
    QString privateKey;  // "private"

    // {"public": ..., "private": ...} in that order.
    boost::json::object toJson() const;
    // Both values must be texts; otherwise a JsonFormatError naming the key.
    static Base64KeyPair fromJson(const boost::json::value& json);

    bool operator==(const Base64KeyPair&) const = default;
    // Shows the public key only.
    QString debugText() const;
};

size_t qHash(const Base64KeyPair& pair, size_t seed = 0) noexcept;

}  // namespace kelvaro
