#pragma once
// The extension's side of the safe set-up as the protocol has it: the channel secret comes
// sealed to the extension's public key around a password text whose plaintext is the secret's
// bytes under the six-digit code; the extension proves its private key under that secret.

#include "support/extension_test_client.h"

#include <sodium.h>

namespace kelvaro::testing {

// The extension's side of the safe set-up: the channel secret comes sealed to its public key,
// then protected by the code (its raw bytes under a key derived from the code).
inline std::optional<QByteArray> openProtectedSecret(const QString& text, const QString& code) {
    const QStringList fields = text.split(QLatin1Char('-'));
    if (fields.size() != 9 || fields[0] != QStringLiteral("formatP003")) return std::nullopt;
    const QByteArray salt = QByteArray::fromBase64(fields[4].toLatin1());
    const QByteArray nonce = QByteArray::fromBase64(fields[7].toLatin1());
    const QByteArray cipher = QByteArray::fromBase64(fields[8].toLatin1());
    const QByteArray password = code.toUtf8();
    unsigned char derived[crypto_secretbox_KEYBYTES + crypto_auth_KEYBYTES];
    if (crypto_pwhash(derived, sizeof derived, password.constData(), std::size_t(password.size()),
                      reinterpret_cast<const unsigned char*>(salt.constData()), fields[2].toULongLong(),
                      fields[3].toULongLong(), crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    if (cipher.size() < qsizetype(crypto_secretbox_MACBYTES)) return std::nullopt;
    QByteArray plain(cipher.size() - qsizetype(crypto_secretbox_MACBYTES), '\0');
    if (crypto_secretbox_open_easy(
            reinterpret_cast<unsigned char*>(plain.data()), reinterpret_cast<const unsigned char*>(cipher.constData()),
            std::size_t(cipher.size()), reinterpret_cast<const unsigned char*>(nonce.constData()), derived) != 0)
        return std::nullopt;
    return plain;
}

// Runs the extension's side with the code the user typed: the session once the program said
// "ok", none when it refused or closed.
inline std::optional<ExtensionSession> extensionSafeSetup(ExtensionTestClient& client, const QString& sessionId,
                                                          const QString& typedCode) {
    const auto pair = KelvaroCryptographyV2::generateEncryptionKeyPair();
    client.sendSetupStep1(sessionId, pair.publicKey);
    const auto first = client.nextFrame();
    if (!first || !first->contains("protectedChannelSecret")) return std::nullopt;
    const QString sealed = json::toQString(first->at("protectedChannelSecret").as_string());
    const auto secret = openProtectedSecret(KelvaroCryptographyV2::decryptWithPrivateKey(sealed, pair), typedCode);
    // A wrong code opens nothing: the extension answers with what it has, which cannot pass.
    const QByteArray key = secret.value_or(QByteArray(32, 'x'));
    client.sendSetupStep2(
        sessionId, KelvaroCryptographyV2().encryptWithSecretKey(pair.privateKey, BytesView(SecretBytes::copyOf(key))));
    const auto second = client.nextFrame();
    const auto* status = second ? second->if_contains("status") : nullptr;
    if (status == nullptr || *status != boost::json::value("ok")) return std::nullopt;
    return ExtensionSession{sessionId, key};
}

}  // namespace kelvaro::testing
