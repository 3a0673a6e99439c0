#pragma once
// The two value types that cross the whole program, the native side included (it answers the
// 64-byte key decryption with a DecryptionResult).

#include <QHashFunctions>
#include <QString>

#include <boost/json/fwd.hpp>

#include <optional>

namespace kelvaro {

// The outcome of a decryption: a failed authentication is a value, not an exception.
struct DecryptionResult {
    bool authenticationSuccess = false;
    // The decrypted text when authenticationSuccess, else none.
    std::optional<QString> value;

    static DecryptionResult success(QString text) { return {true, std::move(text)}; }
    static DecryptionResult error() { return {false, std::nullopt}; }

    bool operator==(const DecryptionResult&) const = default;
    // Never shows the decrypted text.
    QString debugText() const;
};

size_t qHash(const DecryptionResult& result, size_t seed = 0) noexcept;

// A key pair held as base64 texts (X25519 and Ed25519 alike), stored and exchanged as
// the JSON object {"public", "private"}.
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
