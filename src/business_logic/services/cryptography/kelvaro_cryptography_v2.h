#pragma once
// The program's one cryptography service over libsodium: keys, key pairs, sealed boxes,
// signatures, and the two ciphertext texts — "formatK002" under a 32-byte secret key and
// "formatP003" under an Argon2 key derived from a password ("formatP002" still read).
//
// Operations that only read their inputs are static. Writers that draw randomness or
// choose Argon2 limits are members, so a device or a test builds its own instance with
// its limits and its random source; readers always take the limits from the text, so
// instances with different limits understand each other. Argon2 runs on a worker
// thread; everything else runs on the caller's thread.

#include "business_logic/external_models/crypto/password_encrypted_data_format.h"
#include "business_logic/services/cryptography/crypto_errors.h"
#include "business_logic/services/cryptography/crypto_random.h"
#include "business_logic/services/cryptography/cryptography_parameters.h"
#include "business_logic/services/cryptography/secret_bytes.h"
#include "foundation/mapped_bytes.h"
#include "kelvaro_core_platform_interface/cryptography_types.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kelvaro {

class ErrorReporter;

struct PasswordEncryptionOptions {
    // Stronger Argon2 limits, for weak passwords.
    bool useWeakPasswordSettings = false;
    // The message is base64 text whose decoded bytes are encrypted.
    bool usesBase64Message = false;
};

// What a password text opened to, as its UTF-8 bytes.
struct PasswordOpening {
    // None when the text did not open.
    std::optional<MappedBytes> bytes;
    // The password is known to be the right one, yet the text does not hold what was written:
    // its box opened to bytes that are not UTF-8, or its challenge response matches the password
    // while its box does not open. Damage, not a wrong password.
    bool damaged = false;
};

// The key of password texts without challenge, derived once from a password under the normal
// limits with a salt of its own, for several texts: each text sealed with it has a nonce of its
// own, and readers derive the key again from the text's salt and limits as from any other. The
// key stays in guarded memory until the last holder drops it.
class PasswordTextKey {
public:
    PasswordTextKey(const PasswordTextKey&) = delete;
    PasswordTextKey& operator=(const PasswordTextKey&) = delete;

private:
    friend class KelvaroCryptographyV2;
    PasswordTextKey(QByteArray head, SecretBytes key) : _head(std::move(head)), _key(std::move(key)) {}
    // The text's fields before the nonce, each followed by "-".
    QByteArray _head;
    SecretBytes _key;
};

// Failures: malformed base64, UTF-8 or fields throw CryptoFormatError; a key, nonce or
// ciphertext of the wrong size throws std::out_of_range before libsodium is called; a
// refusal of libsodium throws SodiumException. Decryptions in the two text formats turn
// a failed authentication into DecryptionResult::error() instead.
class KelvaroCryptographyV2 {
public:
    explicit KelvaroCryptographyV2(CryptographyParameters parameters = CryptographyParameters::production(),
                                   std::shared_ptr<RandomSource> random = sodiumRandomSource());

    // Readies libsodium; awaited once at start-up. Later calls keep the ready library.
    // Every operation also readies it on first use.
    static QCoro::Task<void> init();

    const CryptographyParameters& parameters() const { return _parameters; }

    // Random bytes and symmetric keys.
    QByteArray generateSecureRandomBytes(std::size_t count) const;
    // Base64 of 32 random bytes (44 characters).
    QString generateRandomSecretKey() const;
    // 32 random bytes for the secret-key format, in guarded memory.
    SecretBytes generateSecretKeyForEncryption() const;

    // Key pairs (X25519 for sealed boxes, Ed25519 for signatures), as base64 texts.
    static Base64KeyPair generateEncryptionKeyPair();
    static Base64KeyPair generateSigningKeyPair();

    // Base64 of the sealed box of the text's UTF-8 bytes (their length + 48 bytes).
    static QString encryptWithPublicKey(const QString& text, const QString& publicKeyBase64);
    // Opens a sealed box with both keys of the pair; a box that does not open throws
    // SodiumException.
    static QString decryptWithPrivateKey(const QString& sealedBase64, const Base64KeyPair& keyPair);
    // Base64 of the 64-byte signature followed by the decoded message (combined mode).
    static QString signWithPrivateKey(const QString& messageBase64, const QString& secretKeyBase64);
    // True when the X25519 secret key opens a box sealed to the public key. A secret key
    // of another pair makes libsodium refuse: SodiumException, not false.
    bool verifyPrivateKey(const QString& secretKeyBase64, const QString& publicKeyBase64) const;

    // "formatK002-<nonce>-<ciphertext>" under a 32-byte key.
    QString encryptWithSecretKey(const QString& text, BytesView key) const;
    // The same from the text's UTF-8 bytes (CryptoFormatError when they are not well-formed).
    QString encryptUtf8WithSecretKey(const QByteArray& utf8Text, BytesView key) const;
    // BadCryptoFormatException for another prefix; error() for a wrong key or altered text;
    // other malformations throw.
    static DecryptionResult decryptWithSecretKey(const QString& text, BytesView key);

    // What is wrong with the form of a text as the writers make it, or none: the tag, the
    // number of fields, the Argon2 limits within the caps, the size of each field and the
    // ciphertext's base64. Says nothing of the key or the password; the text names a field,
    // never a value.
    static std::optional<std::string> secretKeyTextFormProblem(QStringView text);
    // Of the text's ASCII bytes as a file holds them: a byte past 127 where base64 stands is
    // damage.
    static std::optional<std::string> passwordTextFormProblem(QLatin1StringView text);

    // The nine-field "formatP003" text, with a password challenge and its response when
    // withChallenge. Every failure reaches the caller.
    QCoro::Task<QString> encryptWithPassword(QString message, QString password, bool withChallenge,
                                             PasswordEncryptionOptions options = {}) const;
    // The same text from the message's UTF-8 bytes, sealed as they are: a document written as
    // JSON text (megabytes for a big vault) skips the round trip through UTF-16. Bytes that are
    // not well-formed UTF-8 fail with CryptoFormatError; the bytes are wiped once sealed.
    QCoro::Task<QString> encryptUtf8WithPassword(QByteArray utf8Message, QString password, bool withChallenge,
                                                 bool useWeakPasswordSettings = false) const;
    // The key of a password derived once for several texts (on the password-hashing thread).
    QCoro::Task<std::shared_ptr<const PasswordTextKey>> derivePasswordTextKey(QString password) const;
    // A nonce for one text sealed with such a key.
    QByteArray drawPasswordTextNonce() const;
    // The text that encryptUtf8WithPassword would make with the key's salt and this nonce, as
    // ASCII bytes followed by the tail: the UTF-8 message of plainSize bytes is written by
    // writePlain where it is given, sealed there and encoded in the one buffer, the room's when
    // it is large enough and held nowhere else (the buffer of an earlier text, whose pages are
    // in place already). Synchronous, for a worker; CryptoFormatError when the message is not
    // well-formed UTF-8.
    static QByteArray sealUtf8WithPasswordTextKey(const PasswordTextKey& key, const QByteArray& nonce,
                                                  std::size_t plainSize, const std::function<void(char*)>& writePlain,
                                                  QByteArrayView tail = {}, QByteArray room = {});
    // Reads "formatP002" and "formatP003" with the limits of the text. Another prefix
    // throws BadCryptoFormatException at once. A wrong password is error(), unreported;
    // any other failure (fields, numbers, base64, sizes, UTF-8, limits above the caps) is
    // reported to the reporter (the caller's device's; required, std::invalid_argument without
    // one) with the tag "KelvaroCryptographyV2.decryptWithPassword" and is error().
    static QCoro::Task<DecryptionResult> decryptWithPassword(QString text, QString password,
                                                             std::shared_ptr<ErrorReporter> reporter);
    // The same, the decrypted text given as its UTF-8 bytes (checked well-formed), which are
    // wiped as they go: a vault's content (megabytes for a large one) is parsed from them with
    // no UTF-16 copy made. No bytes for a wrong password or any failure, reported as above; a
    // failure behind a key known right is marked damaged.
    static QCoro::Task<PasswordOpening> decryptUtf8WithPassword(QString text, QString password,
                                                                std::shared_ptr<ErrorReporter> reporter);
    // The same of the text's ASCII bytes as read from a file, with no UTF-16 copy of megabytes
    // beside them; a byte past 127 in a field read as base64 is a malformed text.
    static QCoro::Task<PasswordOpening> decryptUtf8WithPassword(QByteArray text, QString password,
                                                                std::shared_ptr<ErrorReporter> reporter);
    // Base64 of crypto_auth of the challenge under the authentication key derived from the
    // password with the server's salt and limits. Every failure reaches the caller.
    static QCoro::Task<QString> computePasswordChallengeResponse(QString password, QString passwordChallenge,
                                                                 QString passwordDerivationSalt, std::int64_t cpuCost,
                                                                 PasswordEncryptedDataFormat dataFormat,
                                                                 QString derivationAlgorithm, std::int64_t memoryCost);

private:
    QByteArray _draw(std::size_t count) const;
    QString _sealWithSecretKey(std::size_t plainSize, const std::function<void(char*)>& writePlain,
                               BytesView key) const;

    CryptographyParameters _parameters;
    std::shared_ptr<RandomSource> _random;
};

}  // namespace kelvaro
