#pragma once
// The cryptography of browser connections whose channel key is 64 bytes long. The cipher
// itself is the native companion's; only key generation and the two key operations exist
// here, the password, public-key and private-key operations fail as unimplemented.

#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "kelvaro_core_platform_interface/cryptography_types.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace kelvaro {

class SafariCompatibleCryptography {
public:
    static constexpr int kDoubleSecretKeyBytes = 64;

    SafariCompatibleCryptography() = delete;

    // Base64 of 64 random bytes (88 characters), drawn from the given cryptography's source.
    static QString generateRandomDoubleSecretKey(const KelvaroCryptographyV2& cryptography = KelvaroCryptographyV2());

    // The companion's ciphertext text of the text under the 64-byte key.
    static QCoro::Task<QString> encryptWithKey(QString text, QByteArray key);
    // A text that does not authenticate under the key is a failed result, not a failure.
    static QCoro::Task<DecryptionResult> decryptWithKey(QString encryptedText, QByteArray key);

    // Not available on this platform: each fails with UnimplementedOperationError when awaited.
    static QCoro::Task<QString> encryptWithPassword(QString message, QString password, bool withChallenge,
                                                    PasswordEncryptionOptions options = {});
    static QCoro::Task<QString> encryptWithPublicKey(QString text, QString publicKeyBase64);
    static QCoro::Task<bool> verifyPrivateKey(QString secretKeyBase64, QString publicKeyBase64);
};

}  // namespace kelvaro
