/*
 * Seals text under a 64-byte key and opens it again with libsodium. Both directions derive the
 * same subkey for the length of one call and authenticate the same format tag, so a change to
 * either must be made on both sides. Encrypting throws on input it cannot take; decrypting answers
 * none for text it cannot open, but still throws over a key of the wrong size.
 */
#include "kelvaro_core_desktop/key512_cipher.h"

#include "foundation/base64.h"
#include "foundation/utf8.h"

#include <QStringList>

#include <sodium.h>

#include <array>

namespace kelvaro {

namespace {

// Hashed as the message, with the 64 key bytes as the BLAKE2b key. Changing one letter changes
// every subkey, so texts sealed before would no longer open.
constexpr char kSubkeyContext[] = "kelvaro key512 cipher";

// Holds the derived key and wipes it when done.
class Subkey {
public:
    explicit Subkey(const QByteArray& key) {
        if (key.size() != Key512Cipher::kKeyBytes) throw std::invalid_argument("the key must be 64 bytes");
        // sodium_init returns 1 when the library is already set up, so repeated calls are fine and
        // only a negative result is a failure.
        if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
        crypto_generichash(_bytes.data(), _bytes.size(), reinterpret_cast<const unsigned char*>(kSubkeyContext),
                           sizeof kSubkeyContext - 1, reinterpret_cast<const unsigned char*>(key.constData()),
                           size_t(key.size()));
    }
    ~Subkey() { sodium_memzero(_bytes.data(), _bytes.size()); }
    Subkey(const Subkey&) = delete;
    Subkey& operator=(const Subkey&) = delete;
    const unsigned char* data() const { return _bytes.data(); }

private:
    std::array<unsigned char, crypto_aead_xchacha20poly1305_ietf_KEYBYTES> _bytes{};
};

const unsigned char* tagBytes() {
    return reinterpret_cast<const unsigned char*>(Key512Cipher::kFormatTag);
}
unsigned long long tagLength() {
    return std::char_traits<char>::length(Key512Cipher::kFormatTag);
}

}  // namespace

QString Key512Cipher::encrypt(const QString& message, const QByteArray& key) {
    const Subkey subkey(key);
    auto utf8 = encodeUtf8Strict(message);
    if (!utf8) throw std::invalid_argument("the message is not well-formed text");
    QByteArray plain = std::move(*utf8);
    QByteArray nonce(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, Qt::Uninitialized);
    randombytes_buf(nonce.data(), size_t(nonce.size()));
    // Room for the text and its tag: a 5-byte message seals to 21 bytes, which is 28 base64
    // characters after the 32 of the nonce.
    QByteArray sealed(plain.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES, Qt::Uninitialized);
    unsigned long long sealedLength = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        reinterpret_cast<unsigned char*>(sealed.data()), &sealedLength,
        reinterpret_cast<const unsigned char*>(plain.constData()), (unsigned long long)plain.size(), tagBytes(),
        tagLength(), nullptr, reinterpret_cast<const unsigned char*>(nonce.constData()), subkey.data());
    sodium_memzero(plain.data(), size_t(plain.size()));
    sealed.resize(qsizetype(sealedLength));
    return QLatin1String(kFormatTag) + u'$' + base64Encode(nonce) + u'$' + base64Encode(sealed);
}

std::optional<QString> Key512Cipher::decrypt(const QString& text, const QByteArray& key) {
    const Subkey subkey(key);
    const QStringList parts = text.split(u'$');
    if (parts.size() != 3 || parts[0] != QLatin1String(kFormatTag)) return std::nullopt;
    const auto nonce = base64Decode(parts[1]);
    const auto sealed = base64Decode(parts[2]);
    // The lower bound keeps the subtraction below from going negative. Exactly 16 sealed bytes, a
    // tag alone, pass and stand for an empty message.
    if (!nonce || !sealed || nonce->size() != crypto_aead_xchacha20poly1305_ietf_NPUBBYTES ||
        sealed->size() < crypto_aead_xchacha20poly1305_ietf_ABYTES)
        return std::nullopt;
    QByteArray plain(sealed->size() - crypto_aead_xchacha20poly1305_ietf_ABYTES, Qt::Uninitialized);
    unsigned long long plainLength = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(plain.data()), &plainLength, nullptr,
            reinterpret_cast<const unsigned char*>(sealed->constData()), (unsigned long long)sealed->size(), tagBytes(),
            tagLength(), reinterpret_cast<const unsigned char*>(nonce->constData()), subkey.data()) != 0)
        return std::nullopt;
    plain.resize(qsizetype(plainLength));
    auto decoded = decodeUtf8Strict(plain);
    // Wiped only after decoding, which still reads these bytes.
    sodium_memzero(plain.data(), size_t(plain.size()));
    return decoded;
}

}  // namespace kelvaro
