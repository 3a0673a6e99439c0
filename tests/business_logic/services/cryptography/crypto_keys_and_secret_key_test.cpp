// The secret-key text, keys and key pairs, sealed boxes, signatures and the small helpers.

#include "business_logic/services/cryptography/crypto_test_support.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/services/cryptography/safe_base64_decode.h"
#include "business_logic/services/cryptography/scripted_random_source.h"
#include "foundation/exceptions/exceptions.h"

#include <gtest/gtest.h>

#include <sodium.h>

namespace kelvaro::testing {
namespace {

using Crypto = KelvaroCryptographyV2;

// Checks the secret-key side of the cryptography class with real libsodium calls: a text is
// sealed, then its fields, its decryption and its refusals are compared with values worked out by
// hand, with stored vectors or with a box made here directly. Two kinds of failure are kept apart:
// a secret-key box that does not authenticate gives a DecryptionResult error, while malformed
// input throws. Sealed boxes have no such result, so a wrong key pair throws there too. Sizes are
// checked on base64 text, where n bytes take 4 * ceil(n / 3) characters, so a 24-byte nonce shows
// as 32.
TEST(CryptoSecretKey, RoundTripAndShapeOfTheText) {
    const Crypto crypto;
    const SecretBytes key = crypto.generateSecretKeyForEncryption();
    ASSERT_EQ(key.size(), 32u);
    const QString text = crypto.encryptWithSecretKey(QString(), key);
    const QStringList fields = text.split(u'-');
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[0], u"formatK002");
    EXPECT_EQ(fields[1].size(), 32);
    EXPECT_EQ(fields[2].size(), 24);  // an empty message is the 16-byte tag alone
    EXPECT_EQ(Crypto::decryptWithSecretKey(text, key), DecryptionResult::success(""));
    EXPECT_NE(crypto.encryptWithSecretKey(QString(), key), text);  // a fresh nonce each time
}

// The text is sealed and encoded inside its own buffer: at every length (each remainder of the
// box by three, UTF-8 forms of one to four bytes, a message of megabytes) it must be the text
// made the plain way, from a separate UTF-8 copy, box and base64.
TEST(CryptoSecretKey, TextsAreThoseMadeFromSeparateBuffers) {
    const QByteArray key(32, 'k');
    const QByteArray nonce(24, 'n');
    QString big;
    // The unit holds characters of one, two, three and four UTF-8 bytes, so any place where the
    // work is cut into blocks may fall inside a character. The size counted here is in UTF-16
    // units; the UTF-8 form is longer.
    for (int i = 0; big.size() < (1 << 20); ++i) big += QStringLiteral("line %1 caf\u00e9 \u20ac \U0001F511;").arg(i);
    // One and two extra ASCII bytes move the box length through all three remainders by three, so
    // the large message is encoded with each form of base64 padding.
    std::vector<QString> messages{QString(), big, big + QStringLiteral("x"), big + QStringLiteral("xy")};
    for (int length = 1; length <= 7; ++length)
        for (const QString& unit :
             {QStringLiteral("a"), QStringLiteral("\u00e9"), QStringLiteral("\u20ac"), QStringLiteral("\U0001F511")})
            messages.push_back(unit.repeated(length));
    for (const QString& message : messages) {
        SCOPED_TRACE(message.size());
        const QByteArray plain = message.toUtf8();
        // The 16 extra bytes hold the authentication tag, which crypto_secretbox_easy puts before
        // the ciphertext.
        QByteArray box(plain.size() + 16, Qt::Uninitialized);
        crypto_secretbox_easy(
            reinterpret_cast<unsigned char*>(box.data()), reinterpret_cast<const unsigned char*>(plain.constData()),
            static_cast<unsigned long long>(plain.size()), reinterpret_cast<const unsigned char*>(nonce.constData()),
            reinterpret_cast<const unsigned char*>(key.constData()));
        const QString expected =
            "formatK002-" + QString::fromLatin1(nonce.toBase64()) + "-" + QString::fromLatin1(box.toBase64());
        // The nonce is listed twice because the writer seals twice, once from UTF-16 and once from
        // UTF-8. Both texts must carry this same nonce to equal the expected one.
        const Crypto writer(smallCryptoParameters(), std::make_shared<ScriptedRandomSource>(std::deque{nonce, nonce}));
        EXPECT_EQ(writer.encryptWithSecretKey(message, key), expected);
        EXPECT_EQ(writer.encryptUtf8WithSecretKey(plain, key), expected);
    }
    // Lone surrogates have no UTF-8 form: at the end, alone, or followed by no low half.
    const QChar high(char16_t(0xd83d)), low(char16_t(0xdd11));
    for (const QString& broken : {QStringLiteral("ab") + high, low + QStringLiteral("ab"), high + QStringLiteral("ab")})
        EXPECT_THROW(Crypto().encryptWithSecretKey(broken, key), CryptoFormatError);
}

// A wrong key and an altered box both come back as an error value, so a caller can handle them
// without a catch.
TEST(CryptoSecretKey, AuthenticationFailuresAreResults) {
    const auto& v = cryptoVector("k002", "ascii");
    const QString text = field(v, "text");
    const QByteArray key = bytesField(v, "key");
    QByteArray otherKey = key;
    // Flipping one bit keeps the key at 32 bytes; a key of another length would throw instead of
    // failing to authenticate.
    otherKey[0] = char(otherKey[0] ^ 1);
    EXPECT_EQ(Crypto::decryptWithSecretKey(text, otherKey), DecryptionResult::error());

    QString altered = text;
    // The choice guarantees a real change: an A becomes B, and any other character becomes A.
    altered[altered.size() - 3] = altered[altered.size() - 3] == u'A' ? u'B' : u'A';
    EXPECT_EQ(Crypto::decryptWithSecretKey(altered, key), DecryptionResult::error());

    // Fields after the third are ignored.
    EXPECT_EQ(Crypto::decryptWithSecretKey(text + QStringLiteral("-more"), key),
              DecryptionResult::success(field(v, "message")));
}

// Each case breaks one thing in an otherwise good input, which ties the exception type to its
// cause: text that cannot be read is a format error, while a decoded part or key of the wrong size
// is out_of_range.
TEST(CryptoSecretKey, MalformedTextsAndKeysThrow) {
    const auto& v = cryptoVector("k002", "ascii");
    const QString text = field(v, "text");
    const QByteArray key = bytesField(v, "key");
    const QStringList fields = text.split(u'-');

    // A password text is well formed but has another prefix, which has its own exception type.
    EXPECT_THROW(Crypto::decryptWithSecretKey(field(cryptoVector("password", "p003 plain"), "text"), key),
                 BadCryptoFormatException);
    EXPECT_THROW(Crypto::decryptWithSecretKey(QStringLiteral("formatK002"), key), CryptoFormatError);
    EXPECT_THROW(Crypto::decryptWithSecretKey(fields[0] + "-" + fields[1] + "-%%", key), CryptoFormatError);
    // AAAA is valid base64 for three bytes, so decoding succeeds and the size check on the 24-byte
    // nonce is what refuses it.
    EXPECT_THROW(Crypto::decryptWithSecretKey(fields[0] + "-AAAA-" + fields[2], key), std::out_of_range);
    // Three bytes again, fewer than the 16 of the tag that every box has.
    EXPECT_THROW(Crypto::decryptWithSecretKey(fields[0] + "-" + fields[1] + "-AAAA", key), std::out_of_range);
    EXPECT_THROW(Crypto::decryptWithSecretKey(text, key.left(31)), std::out_of_range);
    EXPECT_THROW(Crypto().encryptWithSecretKey(QStringLiteral("x"), key.left(31)), std::out_of_range);
    EXPECT_THROW(Crypto().encryptUtf8WithSecretKey("x", key.left(31)), std::out_of_range);
    // These bytes would encode the surrogate U+D800, which UTF-8 forbids. It is the byte form of
    // the lone surrogates refused in the test above.
    EXPECT_THROW(Crypto().encryptUtf8WithSecretKey("\xed\xa0\x80", key), CryptoFormatError);

    // Authenticated bytes that are not UTF-8 are an error, not a result.
    const QByteArray nonce(24, 'n');
    // Neither 0xff nor 0xfe can occur anywhere in UTF-8.
    const unsigned char invalid[] = {0xff, 0xfe};
    QByteArray box(2 + 16, Qt::Uninitialized);
    // Sealed directly with the right key, because the class's own writers refuse such bytes. The
    // tag therefore verifies, and only the UTF-8 check that follows can fail.
    crypto_secretbox_easy(reinterpret_cast<unsigned char*>(box.data()), invalid, 2,
                          reinterpret_cast<const unsigned char*>(nonce.constData()),
                          reinterpret_cast<const unsigned char*>(key.constData()));
    EXPECT_THROW(Crypto::decryptWithSecretKey("formatK002-" + base64Encode(nonce) + "-" + base64Encode(box), key),
                 CryptoFormatError);
}

TEST(CryptoKeys, GeneratedKeysHaveTheirSizes) {
    const Crypto crypto;
    const QString secret = crypto.generateRandomSecretKey();
    // 32 bytes end in a group of two, hence 44 characters with exactly one padding sign.
    EXPECT_EQ(secret.size(), 44);
    EXPECT_TRUE(secret.endsWith(u'='));
    EXPECT_NE(crypto.generateRandomSecretKey(), secret);

    const Base64KeyPair signing = Crypto::generateSigningKeyPair();
    EXPECT_EQ(signing.publicKey.size(), 44);
    // An Ed25519 secret key in libsodium is 64 bytes, the seed followed by the public key, so it
    // takes 88 characters. The encryption private key below is 32 bytes.
    EXPECT_EQ(signing.privateKey.size(), 88);
    const Base64KeyPair encryption = Crypto::generateEncryptionKeyPair();
    EXPECT_EQ(encryption.publicKey.size(), 44);
    EXPECT_EQ(encryption.privateKey.size(), 44);
    EXPECT_EQ(crypto.generateSecureRandomBytes(7).size(), 7);
}

TEST(CryptoKeys, SealedBoxRoundTripAndRefusals) {
    const Base64KeyPair pair = Crypto::generateEncryptionKeyPair();
    const QString empty = Crypto::encryptWithPublicKey(QString(), pair.publicKey);
    // The overhead is a 32-byte one-time public key and a 16-byte tag; 48 bytes divide by three,
    // so there is no padding.
    EXPECT_EQ(empty.size(), 64);  // 48 bytes of overhead
    EXPECT_EQ(Crypto::decryptWithPrivateKey(empty, pair), QString());
    const QString text = QStringLiteral("clé partagée \u2713");
    EXPECT_EQ(Crypto::decryptWithPrivateKey(Crypto::encryptWithPublicKey(text, pair.publicKey), pair), text);

    const Base64KeyPair other = Crypto::generateEncryptionKeyPair();
    // The box is long enough but sealed for another pair. This throws, unlike a wrong key in
    // decryptWithSecretKey.
    EXPECT_THROW(Crypto::decryptWithPrivateKey(empty, other), SodiumException);
    // One byte less than the overhead of an empty message, so it is refused for its size.
    EXPECT_THROW(Crypto::decryptWithPrivateKey(base64Encode(QByteArray(47, 'x')), pair), std::out_of_range);
    EXPECT_THROW(Crypto::encryptWithPublicKey(text, base64Encode(QByteArray(31, 'k'))), std::out_of_range);
}

TEST(CryptoKeys, SignatureIsCombinedWithTheMessage) {
    const Base64KeyPair pair = Crypto::generateSigningKeyPair();
    const QByteArray message(32, 'm');
    const QString signedText = Crypto::signWithPrivateKey(base64Encode(message), pair.privateKey);
    // 64 bytes of signature and 32 of message make 96 bytes, or 128 characters.
    EXPECT_EQ(signedText.size(), 128);
    const QByteArray signedBytes = base64Decode(signedText).value();
    EXPECT_EQ(signedBytes.right(32), message);
    const QByteArray publicKey = base64Decode(pair.publicKey).value();
    QByteArray opened(signedBytes.size(), Qt::Uninitialized);
    unsigned long long openedLength = 0;
    // Opened with libsodium itself, so the layout is checked against the standard combined form
    // and not against the class's own code. Zero means the signature is valid.
    EXPECT_EQ(crypto_sign_open(reinterpret_cast<unsigned char*>(opened.data()), &openedLength,
                               reinterpret_cast<const unsigned char*>(signedBytes.constData()),
                               std::size_t(signedBytes.size()),
                               reinterpret_cast<const unsigned char*>(publicKey.constData())),
              0);
    // The public key decodes to 32 bytes where signing needs 64.
    EXPECT_THROW(Crypto::signWithPrivateKey(base64Encode(message), pair.publicKey), std::out_of_range);
}

TEST(CryptoKeys, VerifyPrivateKeyTrueForItsPairAndAnErrorOtherwise) {
    const Crypto crypto;
    const Base64KeyPair pair = Crypto::generateEncryptionKeyPair();
    EXPECT_TRUE(crypto.verifyPrivateKey(pair.privateKey, pair.publicKey));
    const Base64KeyPair other = Crypto::generateEncryptionKeyPair();
    // A mismatch is never reported as false here: callers must expect the exception.
    EXPECT_THROW(crypto.verifyPrivateKey(other.privateKey, pair.publicKey), SodiumException);
}

TEST(CryptoKeys, KeyPairJson) {
    const Base64KeyPair pair{QStringLiteral("cHVi"), QStringLiteral("cHJpdg==")};
    EXPECT_EQ(json::write(pair.toJson()), R"({"public":"cHVi","private":"cHJpdg=="})");
    EXPECT_EQ(Base64KeyPair::fromJson(pair.toJson()), pair);
    // Debug text may end up in logs, so the private key must stay out of it.
    EXPECT_FALSE(pair.debugText().contains(pair.privateKey));

    // A missing member, a member of the wrong type and a value that is not an object all give the
    // same exception.
    EXPECT_THROW(Base64KeyPair::fromJson(json::parse(R"({"public":"cHVi"})")), JsonFormatError);
    EXPECT_THROW(Base64KeyPair::fromJson(json::parse(R"({"public":"cHVi","private":3})")), JsonFormatError);
    EXPECT_THROW(Base64KeyPair::fromJson(json::parse(R"([])")), JsonFormatError);
}

TEST(CryptoKeys, SafeBase64DecodeIgnoresWhatIsOutsideTheAlphabet) {
    const QByteArray key(32, '\x9c');
    const QString clean = base64Encode(key);
    QString messy = clean;
    messy.insert(10, QStringLiteral("\r\n  "));
    // Position 30 counts the four characters inserted before it. The hyphen and underscore belong
    // to the URL-safe alphabet, and must be dropped here and not read as 62 and 63.
    messy.insert(30, QStringLiteral("\t-_"));
    EXPECT_EQ(safeBase64Decode(messy), key);
    // Dropping foreign characters does not excuse a bad length: three characters without padding
    // are still refused.
    EXPECT_THROW(safeBase64Decode(QStringLiteral("abc")), CryptoFormatError);
}

}  // namespace
}  // namespace kelvaro::testing
