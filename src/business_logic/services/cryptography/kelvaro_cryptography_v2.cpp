/*
 * Converts between the base64 texts callers hold and the raw buffers libsodium works on, for key
 * pairs, sealed boxes, signatures and secret-key texts. Keys and boxes are decoded and measured
 * first, because libsodium takes bare pointers and cannot tell that a key is too short. Both
 * secret-key writers reduce their input to a byte count and a callback and meet in
 * _sealWithSecretKey, which draws the nonce and stores it in the text for the reader. Nonces,
 * symmetric keys and probes come from _random, while key pairs use libsodium's own generator.
 */
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"

#include "business_logic/services/cryptography/crypto_errors.h"
#include "business_logic/services/cryptography/crypto_internal.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/utf8.h"

#include <sodium.h>

#include <cstring>
#include <stdexcept>
#include <string_view>

namespace kelvaro {

using namespace crypto_detail;

namespace {

const QLatin1String kSecretKeyTag("formatK002");

unsigned char* bytes(QByteArray& b) {
    return reinterpret_cast<unsigned char*>(b.data());
}
const unsigned char* bytes(const QByteArray& b) {
    return reinterpret_cast<const unsigned char*>(b.constData());
}

Base64KeyPair keyPairFrom(const QByteArray& publicKey, const SecretBytes& secretKey) {
    return {encodeBase64(publicKey), secretKey.toBase64()};
}

}  // namespace

KelvaroCryptographyV2::KelvaroCryptographyV2(CryptographyParameters parameters, std::shared_ptr<RandomSource> random)
    : _parameters(parameters), _random(random ? std::move(random) : sodiumRandomSource()) {
    // The secret-key writers and verifyPrivateKey do not ready the library themselves; they rely
    // on this call, whatever random source was given.
    ensureSodium();
}

QCoro::Task<void> KelvaroCryptographyV2::init() {
    ensureSodium();
    co_return;
}

QByteArray KelvaroCryptographyV2::_draw(std::size_t count) const {
    QByteArray out(qsizetype(count), Qt::Uninitialized);
    // A zero count returns an empty array without touching the source, so a scripted source keeps
    // its position.
    if (count > 0) _random->fill(bytes(out), count);
    return out;
}

QByteArray KelvaroCryptographyV2::generateSecureRandomBytes(std::size_t count) const {
    return _draw(count);
}

QString KelvaroCryptographyV2::generateRandomSecretKey() const {
    return generateSecretKeyForEncryption().toBase64();
}

SecretBytes KelvaroCryptographyV2::generateSecretKeyForEncryption() const {
    SecretBytes key(crypto_secretbox_keybytes());
    // Filled in place instead of through _draw, so the raw key never sits in an ordinary
    // QByteArray.
    _random->fill(key.data(), key.size());
    return key;
}

// Static, so the pair does not come from _random: a scripted source does not make it reproducible.
Base64KeyPair KelvaroCryptographyV2::generateEncryptionKeyPair() {
    ensureSodium();
    QByteArray publicKey(qsizetype(crypto_box_publickeybytes()), Qt::Uninitialized);
    SecretBytes secretKey(crypto_box_secretkeybytes());
    if (crypto_box_keypair(bytes(publicKey), secretKey.data()) != 0) throw SodiumException("crypto_box_keypair failed");
    return keyPairFrom(publicKey, secretKey);
}

Base64KeyPair KelvaroCryptographyV2::generateSigningKeyPair() {
    ensureSodium();
    QByteArray publicKey(qsizetype(crypto_sign_publickeybytes()), Qt::Uninitialized);
    // libsodium's Ed25519 secret key is 64 bytes, the seed followed by the public key, against 32
    // for X25519, so the size checks refuse one kind in place of the other.
    SecretBytes secretKey(crypto_sign_secretkeybytes());
    if (crypto_sign_keypair(bytes(publicKey), secretKey.data()) != 0)
        throw SodiumException("crypto_sign_keypair failed");
    return keyPairFrom(publicKey, secretKey);
}

QString KelvaroCryptographyV2::encryptWithPublicKey(const QString& text, const QString& publicKeyBase64) {
    ensureSodium();
    const QByteArray publicKey = decodeBase64(publicKeyBase64, "public key");
    requireSize(std::size_t(publicKey.size()), crypto_box_publickeybytes(), "public key");
    QByteArray message = encodeUtf8(text, "text");
    const WipeOnExit wipeMessage(message);
    // A sealed box adds 48 bytes, a 32-byte ephemeral public key and a 16-byte authenticator: a
    // 5-byte text gives 53 bytes, or 72 base64 characters.
    QByteArray sealed(message.size() + qsizetype(crypto_box_sealbytes()), Qt::Uninitialized);
    if (crypto_box_seal(bytes(sealed), bytes(message), static_cast<unsigned long long>(message.size()),
                        bytes(publicKey)) != 0)
        throw SodiumException("crypto_box_seal failed");
    return encodeBase64(sealed);
}

QString KelvaroCryptographyV2::decryptWithPrivateKey(const QString& sealedBase64, const Base64KeyPair& keyPair) {
    ensureSodium();
    const SecretBytes secretKey = SecretBytes::fromBase64(keyPair.privateKey);
    requireSize(secretKey.size(), crypto_box_secretkeybytes(), "secret key");
    const QByteArray publicKey = decodeBase64(keyPair.publicKey, "public key");
    requireSize(std::size_t(publicKey.size()), crypto_box_publickeybytes(), "public key");
    const QByteArray sealed = decodeBase64(sealedBase64, "sealed box");
    // Keeps the subtraction below from going negative: a 48-byte box opens to an empty text, a
    // 47-byte one is refused here.
    requireAtLeast(std::size_t(sealed.size()), crypto_box_sealbytes(), "sealed box");

    QByteArray plain(sealed.size() - qsizetype(crypto_box_sealbytes()), Qt::Uninitialized);
    const WipeOnExit wipePlain(plain);
    if (crypto_box_seal_open(bytes(plain), bytes(sealed), static_cast<unsigned long long>(sealed.size()),
                             bytes(publicKey), secretKey.data()) != 0)
        throw SodiumException("crypto_box_seal_open failed");
    return decodeUtf8(plain, "opened box");
}

QString KelvaroCryptographyV2::signWithPrivateKey(const QString& messageBase64, const QString& secretKeyBase64) {
    ensureSodium();
    const SecretBytes secretKey = SecretBytes::fromBase64(secretKeyBase64);
    requireSize(secretKey.size(), crypto_sign_secretkeybytes(), "signing key");
    const QByteArray message = decodeBase64(messageBase64, "message");
    QByteArray signedMessage(message.size() + qsizetype(crypto_sign_bytes()), Qt::Uninitialized);
    unsigned long long signedLength = 0;
    if (crypto_sign(bytes(signedMessage), &signedLength, bytes(message),
                    static_cast<unsigned long long>(message.size()), secretKey.data()) != 0)
        throw SodiumException("crypto_sign failed");
    // Trims to the length crypto_sign reports; a 10-byte message gives 64 + 10 = 74 bytes.
    signedMessage.resize(qsizetype(signedLength));
    return encodeBase64(signedMessage);
}

bool KelvaroCryptographyV2::verifyPrivateKey(const QString& secretKeyBase64, const QString& publicKeyBase64) const {
    const QByteArray publicKey = decodeBase64(publicKeyBase64, "public key");
    requireSize(std::size_t(publicKey.size()), crypto_box_publickeybytes(), "public key");
    const SecretBytes secretKey = SecretBytes::fromBase64(secretKeyBase64);
    requireSize(secretKey.size(), crypto_box_secretkeybytes(), "secret key");

    // The 16 random bytes make a round trip: sealed to 64 bytes with the public key alone, then
    // opened with both keys.
    const QByteArray probe = _draw(16);
    QByteArray sealed(probe.size() + qsizetype(crypto_box_sealbytes()), Qt::Uninitialized);
    if (crypto_box_seal(bytes(sealed), bytes(probe), static_cast<unsigned long long>(probe.size()), bytes(publicKey)) !=
        0)
        throw SodiumException("crypto_box_seal failed");
    QByteArray opened(probe.size(), Qt::Uninitialized);
    if (crypto_box_seal_open(bytes(opened), bytes(sealed), static_cast<unsigned long long>(sealed.size()),
                             bytes(publicKey), secretKey.data()) != 0)
        throw SodiumException("crypto_box_seal_open failed");
    // Reached only once the box has authenticated, so a mismatched pair has already thrown above.
    return opened.size() == probe.size() &&
           sodium_memcmp(opened.constData(), probe.constData(), std::size_t(probe.size())) == 0;
}

QString KelvaroCryptographyV2::encryptWithSecretKey(const QString& text, BytesView key) const {
    requireSize(key.size(), crypto_secretbox_keybytes(), "secret key");
    // Measured first so that writeUtf8 can encode straight into the buffer it is handed, with no
    // separate UTF-8 array to wipe. A lone surrogate, for example, has no UTF-8 form.
    const std::optional<std::size_t> length = utf8LengthStrict(text);
    if (!length) throw CryptoFormatError("text has no UTF-8 form");
    return _sealWithSecretKey(
        *length, [&text](char* out) { writeUtf8(text, out); }, key);
}

QString KelvaroCryptographyV2::encryptUtf8WithSecretKey(const QByteArray& utf8Text, BytesView key) const {
    requireSize(key.size(), crypto_secretbox_keybytes(), "secret key");
    // Checked before sealing because decryptWithSecretKey decodes the opened bytes as UTF-8: bad
    // bytes would seal without complaint and fail only when read.
    if (!isValidUtf8(std::string_view(utf8Text.constData(), std::size_t(utf8Text.size()))))
        throw CryptoFormatError("text is not valid UTF-8");
    return _sealWithSecretKey(
        std::size_t(utf8Text.size()),
        [&utf8Text](char* out) { std::memcpy(out, utf8Text.constData(), std::size_t(utf8Text.size())); }, key);
}

QString KelvaroCryptographyV2::_sealWithSecretKey(std::size_t plainSize, const std::function<void(char*)>& writePlain,
                                                  BytesView key) const {
    // Drawn anew for each text, since repeating a nonce under one key breaks secretbox's secrecy.
    const QByteArray nonce = _draw(crypto_secretbox_noncebytes());
    // Standard base64 has no "-", so the separator is unambiguous. The 24-byte nonce takes 32
    // characters, making the head 10 + 1 + 32 + 1 = 44; a 5-byte message becomes 21 bytes with its
    // authenticator, 28 characters, for 72 in all.
    return sealIntoText(QByteArray(kSecretKeyTag.data(), kSecretKeyTag.size()) + '-' + nonce.toBase64() + '-',
                        plainSize, writePlain, nonce, key);
}

// Needs exactly three fields, whereas decryptWithSecretKey accepts more and ignores the extra
// ones. Exceptions from the decoding and size helpers become the returned message.
std::optional<std::string> KelvaroCryptographyV2::secretKeyTextFormProblem(QStringView text) {
    const QList<QStringView> fields = splitFieldViews(text);
    if (fields.first() != kSecretKeyTag) return "not a secret-key text";
    if (fields.size() != 3) return "secret-key text does not have three fields";
    try {
        requireSize(std::size_t(decodeBase64(fields[1], "nonce").size()), crypto_secretbox_noncebytes(), "nonce");
        const std::optional<std::size_t> size = canonicalBase64Size(fields[2]);
        if (!size || !isCanonicalBase64(fields[2])) return "malformed base64 in ciphertext";
        // An empty message still carries its 16-byte authenticator, so this is the smallest
        // ciphertext possible.
        requireAtLeast(*size, crypto_secretbox_macbytes(), "ciphertext");
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

DecryptionResult KelvaroCryptographyV2::decryptWithSecretKey(const QString& text, BytesView key) {
    if (!text.startsWith(kSecretKeyTag)) throw BadCryptoFormatException();
    ensureSodium();
    // Views into the text: a large text is not copied field by field.
    const QList<QStringView> fields = splitFieldViews(text);
    if (fields.size() < 3) throw CryptoFormatError("formatK002 text has fewer than three fields");
    const QByteArray nonce = decodeBase64(fields[1], "nonce");
    const QByteArray ciphertext = decodeBase64(fields[2], "ciphertext");
    QByteArray plain;
    // Set up while plain is still empty, so what secretboxOpen writes there is wiped even when
    // decodeUtf8 throws.
    const WipeOnExit wipePlain(plain);
    if (!secretboxOpen(ciphertext, nonce, key, plain)) return DecryptionResult::error();
    return DecryptionResult::success(decodeUtf8(plain, "decrypted text"));
}

}  // namespace kelvaro
