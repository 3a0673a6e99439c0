// The program's readers and writers against texts made independently with PyNaCl
// (see make_crypto_vectors.py): what peers and stored files rely on, byte for byte.

#include "business_logic/services/cryptography/crypto_test_support.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/services/cryptography/scripted_random_source.h"
#include "support/recording_error_reporter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kelvaro::testing {
namespace {

using Crypto = KelvaroCryptographyV2;

// Checks both directions for each text: reading it gives the message, and writing the message with
// the same key and nonce gives the same text again.
TEST(CryptoGoldenVectors, SecretKeyTextsDecryptAndAreWrittenIdentically) {
    for (const auto& value : cryptoVectorList("k002")) {
        const auto& v = value.as_object();
        SCOPED_TRACE(field(v, "name").toStdString());
        const QByteArray key = bytesField(v, "key");
        EXPECT_EQ(Crypto::decryptWithSecretKey(field(v, "text"), key), DecryptionResult::success(field(v, "message")));

        // From the message as text and as UTF-8 bytes.
        auto random = std::make_shared<ScriptedRandomSource>(
            std::deque<QByteArray>{bytesField(v, "nonce"), bytesField(v, "nonce")});
        // Each of the two encryptions below draws one nonce, so the vector's nonce is scripted
        // twice. With a single copy the second encryption would have no nonce left.
        const Crypto writer(smallCryptoParameters(), random);
        EXPECT_EQ(writer.encryptWithSecretKey(field(v, "message"), key), field(v, "text"));
        EXPECT_EQ(writer.encryptUtf8WithSecretKey(field(v, "message").toUtf8(), key), field(v, "text"));
    }
}

// Covers every password vector, including formats the writer test below skips, as old texts must
// stay readable. Reading them must not leave a report either.
TEST(CryptoGoldenVectors, PasswordTextsDecryptWithoutReport) {
    ScopedRecordingReporter reporter;
    for (const auto& value : cryptoVectorList("password")) {
        const auto& v = value.as_object();
        SCOPED_TRACE(field(v, "name").toStdString());
        const auto result =
            awaitTask(Crypto::decryptWithPassword(field(v, "text"), field(v, "password"), reporter.reporter));
        EXPECT_EQ(result, DecryptionResult::success(field(v, "message")));
    }
    EXPECT_TRUE(reporter->reports.empty());
}

// The salt and nonce are normally random, so a text can be reproduced only by feeding the writer
// the recorded draws in the order in which it asks for them.
TEST(CryptoGoldenVectors, P003WriterReproducesTheTextsFromTheSameRandomBytes) {
    for (const auto& value : cryptoVectorList("password")) {
        const auto& v = value.as_object();
        // Vectors in another format or with another algorithm are only read, never written, so
        // they have no place here.
        if (field(v, "format") != u"formatP003" || field(v, "algorithm") != u"argon2id13") continue;
        SCOPED_TRACE(field(v, "name").toStdString());
        const bool withChallenge = !field(v, "challenge").isEmpty();
        // The order matters: salt first, then nonce, and the challenge last and only if the text
        // has one. Swapped draws would end up in the wrong place and change the text.
        std::deque<QByteArray> draws{bytesField(v, "salt"), bytesField(v, "nonce")};
        if (withChallenge) draws.push_back(bytesField(v, "challenge"));
        const PasswordHashLimits limits{std::uint64_t(json::readStrictInt(v, "opsLimit")),
                                        std::size_t(json::readStrictInt(v, "memLimit"))};
        // From the message as text and as UTF-8 bytes.
        for (const bool fromUtf8 : {false, true}) {
            // Drawing uses up the script, so each pass starts with a fresh copy of the same bytes.
            auto random = std::make_shared<ScriptedRandomSource>(draws);
            // Both settings get the vector's own limits, so the cost used for hashing is the
            // recorded one whichever of the two the writer takes.
            const Crypto writer({limits, limits}, random);
            const QString message = field(v, "message");
            const QString text =
                fromUtf8
                    ? awaitTask(writer.encryptUtf8WithPassword(message.toUtf8(), field(v, "password"), withChallenge))
                    : awaitTask(writer.encryptWithPassword(message, field(v, "password"), withChallenge));
            EXPECT_EQ(text, field(v, "text")) << fromUtf8;
            // Matching text alone would not reveal a scripted value that was never asked for; this
            // does.
            EXPECT_TRUE(random->exhausted());
        }
        // With a key derived once, the salt drawn for the key and the nonce for the text, and
        // what follows the text in the same buffer.
        if (!withChallenge) {
            // The same vector through the two-step way, where one derived key can serve for
            // sealing texts. Vectors with a challenge are left out, as this way is given none.
            auto random = std::make_shared<ScriptedRandomSource>(draws);
            const Crypto writer({limits, limits}, random);
            // Draws the salt, the first scripted value, so it must run before the nonce is drawn
            // for the sealing below.
            const auto key = awaitTask(writer.derivePasswordTextKey(field(v, "password")));
            const QByteArray message = field(v, "message").toUtf8();
            // The length is given in advance and the callback then writes exactly that many bytes
            // into the buffer it receives. The last argument is appended as it is, after the
            // finished text and outside the encryption.
            const QByteArray sealed = Crypto::sealUtf8WithPasswordTextKey(
                *key, writer.drawPasswordTextNonce(), std::size_t(message.size()),
                [&](char* out) { std::memcpy(out, message.constData(), std::size_t(message.size())); }, "\nafter");
            EXPECT_EQ(QString::fromLatin1(sealed), field(v, "text") + QStringLiteral("\nafter"));
            EXPECT_TRUE(random->exhausted());
        }
    }
}

// The response the pro server expects is field 6 of the text it was given, recomputed
// from fields 1 to 5 and the password.
TEST(CryptoGoldenVectors, ChallengeResponseEqualsFieldSixForItsFormatOnly) {
    // Counts the vectors really compared; without it the test would pass even if none of them had
    // a challenge.
    int checked = 0;
    for (const auto& value : cryptoVectorList("password")) {
        const auto& v = value.as_object();
        if (field(v, "challenge").isEmpty()) continue;
        SCOPED_TRACE(field(v, "name").toStdString());
        // The fields are numbered from 0, the format name being field 0, so a text with a
        // challenge has fields 0 to 8.
        const QStringList fields = field(v, "text").split(u'-');
        ASSERT_EQ(fields.size(), 9);
        const auto format = XPasswordEncryptedDataFormat::fromString(fields[0]);
        // Picks the one of the two formats that the text does not have, to show below that the
        // format itself enters the response.
        const auto other = format == PasswordEncryptedDataFormat::p003 ? PasswordEncryptedDataFormat::deprecatedP002
                                                                       : PasswordEncryptedDataFormat::p003;
        // Only the format varies between the two calls. Fields 2 and 3 are passed as integers and
        // the others as the text they have in the vector.
        auto respond = [&](PasswordEncryptedDataFormat f) {
            return awaitTask(Crypto::computePasswordChallengeResponse(field(v, "password"), fields[5], fields[4],
                                                                      fields[2].toLongLong(), f, fields[1],
                                                                      fields[3].toLongLong()));
        };
        EXPECT_EQ(respond(format), fields[6]);
        // With the same password and fields but the wrong format the result must differ, so a
        // caller has to pass the format read from the text.
        EXPECT_NE(respond(other), fields[6]);
        ++checked;
    }
    EXPECT_EQ(checked, 3);  // two P003 texts and one P002
}

// Sealing is not reproduced here; the recorded boxes are only opened, and each pair is also
// checked for its two halves belonging together.
TEST(CryptoGoldenVectors, SealedBoxesOpenWithTheirPair) {
    for (const auto& value : cryptoVectorList("sealed")) {
        const auto& v = value.as_object();
        SCOPED_TRACE(field(v, "name").toStdString());
        const Base64KeyPair pair{field(v, "publicKey"), field(v, "privateKey")};
        EXPECT_EQ(Crypto::decryptWithPrivateKey(field(v, "sealed"), pair), field(v, "message"));
        EXPECT_TRUE(Crypto().verifyPrivateKey(pair.privateKey, pair.publicKey));
    }
}

// The call is static and is given no source of random bytes, so message and key alone must
// determine the signed text, which allows an exact comparison.
TEST(CryptoGoldenVectors, SignaturesAreIdentical) {
    for (const auto& value : cryptoVectorList("signature")) {
        const auto& v = value.as_object();
        SCOPED_TRACE(field(v, "name").toStdString());
        EXPECT_EQ(Crypto::signWithPrivateKey(field(v, "message"), field(v, "secretKey")), field(v, "signed"));
    }
}

}  // namespace
}  // namespace kelvaro::testing
