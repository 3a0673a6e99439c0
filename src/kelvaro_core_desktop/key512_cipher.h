#pragma once
// The companion's cipher for 64-byte keys. Text form:
//   "formatK512$" base64(24-byte nonce) "$" base64(ciphertext and 16-byte tag)
// XChaCha20-Poly1305 under a 32-byte key drawn from the 64 key bytes by keyed BLAKE2b, with the
// format tag as associated data.

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

namespace kelvaro {

class Key512Cipher {
public:
    static constexpr int kKeyBytes = 64;
    static constexpr const char* kFormatTag = "formatK512";

    // Throws std::invalid_argument when the key is not 64 bytes.
    static QString encrypt(const QString& message, const QByteArray& key);
    // None when the text is not one of ours or does not authenticate under the key.
    static std::optional<QString> decrypt(const QString& text, const QByteArray& key);
};

}  // namespace kelvaro
