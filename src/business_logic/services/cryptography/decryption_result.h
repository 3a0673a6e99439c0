#pragma once
// The outcome of a decryption: a failed authentication is a value, not an exception.

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace kelvaro {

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

}  // namespace kelvaro
