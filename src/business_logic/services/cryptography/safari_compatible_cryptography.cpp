/*
 * Turns random bytes into key text and forwards text and key to KelvaroPlatform coroutines, whose
 * results go back to the awaiting caller unchanged. Generated keys leave as base64, while the two
 * key operations take a byte array. The class holds no state, so its calls need no order among
 * themselves.
 */
#include "business_logic/services/cryptography/safari_compatible_cryptography.h"

#include "foundation/base64.h"
#include "kelvaro_core_platform_interface/companion_errors.h"
#include "kelvaro_core_platform_interface/kelvaro_platform.h"

#include <sodium.h>

namespace kelvaro {

QString SafariCompatibleCryptography::generateRandomDoubleSecretKey(const KelvaroCryptographyV2& cryptography) {
    QByteArray key = cryptography.generateSecureRandomBytes(kDoubleSecretKeyBytes);
    QString text = base64Encode(key);
    // Must follow the encoding, which reads these bytes; the returned text still carries the key.
    sodium_memzero(key.data(), size_t(key.size()));
    return text;
}

QCoro::Task<QString> SafariCompatibleCryptography::encryptWithKey(QString text, QByteArray key) {
    co_return co_await KelvaroPlatform::encryptToStringWithKey(std::move(text), std::move(key));
}

QCoro::Task<DecryptionResult> SafariCompatibleCryptography::decryptWithKey(QString encryptedText, QByteArray key) {
    co_return co_await KelvaroPlatform::decryptStringWithKey(std::move(encryptedText), std::move(key));
}

QCoro::Task<QString> SafariCompatibleCryptography::encryptWithPassword(QString, QString, bool,
                                                                       PasswordEncryptionOptions) {
    throw UnimplementedOperationError();
    // Never reached, but its co_return makes this function a coroutine, so the throw is kept in
    // the task instead of leaving the call itself.
    co_return QString();
}

QCoro::Task<QString> SafariCompatibleCryptography::encryptWithPublicKey(QString, QString) {
    throw UnimplementedOperationError();
    co_return QString();
}

QCoro::Task<bool> SafariCompatibleCryptography::verifyPrivateKey(QString, QString) {
    throw UnimplementedOperationError();
    co_return false;
}

}  // namespace kelvaro
