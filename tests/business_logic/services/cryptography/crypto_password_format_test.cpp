// The password texts: what the writer puts in each field, and how the reader fails.

#include "business_logic/services/cryptography/crypto_test_support.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "foundation/error_reporting.h"
#include "foundation/exceptions/exceptions.h"
#include "kelvaro_core_platform_interface/companion_errors.h"
#include "support/recording_error_reporter.h"

#include <gtest/gtest.h>

#include <cstring>

#include <functional>
#include <memory>
#include <stdexcept>

namespace kelvaro::testing {
namespace {

using Crypto = KelvaroCryptographyV2;

// Damages or inspects single fields of a password text to pin down its format and the reader's
// answers. A text has nine fields joined by hyphens: tag, algorithm, operations, memory in bytes,
// salt, challenge, response, nonce and box; standard base64 has no hyphen, so splitting is
// unambiguous. Encryption mostly runs with small Argon2 limits, and the static reader takes its
// limits from the text. An unknown tag or a null reporter throws, whereas later failures give an
// error result, with a report to the caller's reporter when the text itself is at fault.
QString replaceField(const QString& text, int index, const QString& value) {
    QStringList fields = text.split(u'-');
    fields[index] = value;
    return fields.join(u'-');
}

// The normal limits are one pass and 65536 bytes, the weak-password ones two passes and 131072
// bytes, so the numbers in the text show which pair was used.
TEST(CryptoPasswordFormat, WriterFieldsFollowTheChosenSettings) {
    const Crypto crypto(smallCryptoParameters());
    const QString plain = awaitTask(crypto.encryptWithPassword(QStringLiteral("m"), QStringLiteral("pw"), false));
    QStringList fields = plain.split(u'-');
    ASSERT_EQ(fields.size(), 9);
    EXPECT_EQ(fields.mid(0, 4), (QStringList{"formatP003", "argon2id13", "1", "65536"}));
    // Fields 5 and 6 keep their places even when empty, so the nonce and box have the same index
    // with or without a challenge.
    EXPECT_TRUE(plain.contains(QStringLiteral("---")));  // no challenge: two empty fields
    EXPECT_EQ(base64Decode(fields[4])->size(), 16);
    EXPECT_EQ(base64Decode(fields[7])->size(), 24);

    // The flag selects the costlier limits, to make up for a password that is easy to guess.
    const QString weak = awaitTask(
        crypto.encryptWithPassword(QStringLiteral("m"), QStringLiteral("pw"), true, {.useWeakPasswordSettings = true}));
    fields = weak.split(u'-');
    EXPECT_EQ(fields.mid(1, 3), (QStringList{"argon2id13", "2", "131072"}));
    EXPECT_EQ(base64Decode(fields[5])->size(), 16);
    // The response is 32 bytes, computed over the 16-byte challenge in field 5.
    EXPECT_EQ(base64Decode(fields[6])->size(), 32);
    EXPECT_EQ(awaitTask(Crypto::decryptWithPassword(weak, QStringLiteral("pw"), currentErrorReporter())),
              DecryptionResult::success("m"));
}

// 64 MiB and 256 MiB, written as plain numbers so that a change of the production cost fails here.
// Existing texts stay readable after such a change, since each carries its own limits.
TEST(CryptoPasswordFormat, ProductionLimitsAreLibsodiumsInteractiveAndStrongerOnes) {
    const auto production = CryptographyParameters::production();
    EXPECT_EQ(production.normal, (PasswordHashLimits{2, 67108864}));
    EXPECT_EQ(production.weak, (PasswordHashLimits{4, 268435456}));
}

TEST(CryptoPasswordFormat, EmptyMessageGivesSixteenBytesOfCiphertext) {
    const Crypto crypto(smallCryptoParameters());
    const QString text = awaitTask(crypto.encryptWithPassword(QString(), QStringLiteral("pw"), true));
    // The tag's 16 bytes take 24 characters, two of them padding.
    EXPECT_EQ(text.split(u'-')[8].size(), 24);
    EXPECT_EQ(awaitTask(Crypto::decryptWithPassword(text, QStringLiteral("pw"), currentErrorReporter())),
              DecryptionResult::success(""));
}

// With this option the message is decoded before it is sealed, so the reader returns the decoded
// bytes as text and not the base64 that was passed in.
TEST(CryptoPasswordFormat, Base64MessageEncryptsItsDecodedBytes) {
    const Crypto crypto(smallCryptoParameters());
    const QString text = awaitTask(crypto.encryptWithPassword(base64Encode("channel key"), QStringLiteral("123456"),
                                                              false, {.usesBase64Message = true}));
    EXPECT_EQ(awaitTask(Crypto::decryptWithPassword(text, QStringLiteral("123456"), currentErrorReporter())),
              DecryptionResult::success("channel key"));

    // The space and the exclamation mark are outside the alphabet. Decoding is strict here, unlike
    // safeBase64Decode, which would skip them.
    EXPECT_THROW(awaitTask(crypto.encryptWithPassword(QStringLiteral("not base64!"), QStringLiteral("123456"), false,
                                                      {.usesBase64Message = true})),
                 CryptoFormatError);
}

TEST(CryptoPasswordFormat, Utf8MessageDecryptsToItsTextAndLeavesTheCallersCopyAlone) {
    const Crypto crypto(smallCryptoParameters());
    const QString message = QStringLiteral("{\"n\":\"\u00e9t\u00e9 \U0001F511\"}");
    // Held for the whole test, so the buffer has an owner besides the encryption job while that
    // job runs.
    const QByteArray kept = message.toUtf8();
    const QString text = awaitTask(crypto.encryptUtf8WithPassword(kept, "pw", true));
    EXPECT_EQ(text.split(u'-').size(), 9);
    EXPECT_EQ(awaitTask(Crypto::decryptWithPassword(text, "pw", currentErrorReporter())),
              DecryptionResult::success(message));
    // Moved out of the temporary result so that the bytes are still alive when the view below
    // reads them.
    const std::optional<MappedBytes> bytes =
        awaitTask(Crypto::decryptUtf8WithPassword(text, "pw", currentErrorReporter())).bytes;
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->view(), std::string_view(kept.constData(), std::size_t(kept.size())));
    // The job wipes only a buffer it alone holds.
    EXPECT_EQ(kept, message.toUtf8());
}

TEST(CryptoPasswordFormat, Utf8MessageThatIsNotUtf8IsRefused) {
    const Crypto crypto(smallCryptoParameters());
    // One derivation serves all the rows, since sealing with a ready key needs only a new nonce.
    const auto key = awaitTask(crypto.derivePasswordTextKey("pw"));
    // In order: a continuation byte alone, a sequence cut short, an overlong slash, a surrogate, a
    // code point above U+10FFFF, and a byte UTF-8 never uses.
    const QByteArray malformed[] = {"\x80", "a\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xff"};
    for (const QByteArray& bytes : malformed) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        EXPECT_THROW(awaitTask(crypto.encryptUtf8WithPassword(bytes, "pw", false)), CryptoFormatError);
        // This path gets its plaintext from a callback that writes into the given buffer, so the
        // bytes can be checked only after the callback has run. It must refuse the same input as
        // the path above.
        EXPECT_THROW(Crypto::sealUtf8WithPasswordTextKey(
                         *key, crypto.drawPasswordTextNonce(), std::size_t(bytes.size()),
                         [&](char* out) { std::memcpy(out, bytes.constData(), std::size_t(bytes.size())); }),
                     CryptoFormatError);
    }
}

// The exception already tells the caller, so the reporter must stay empty. An empty string counts
// as an unknown prefix too.
TEST(CryptoPasswordFormat, UnknownPrefixThrowsBeforeAnyWork) {
    ScopedRecordingReporter reporter;
    const QString k002 = field(cryptoVector("k002", "ascii"), "text");
    EXPECT_THROW(awaitTask(Crypto::decryptWithPassword(k002, QStringLiteral("pw"), reporter.reporter)),
                 BadCryptoFormatException);
    EXPECT_THROW(awaitTask(Crypto::decryptWithPassword(QString(), QStringLiteral("pw"), reporter.reporter)),
                 BadCryptoFormatException);
    EXPECT_TRUE(reporter->reports.empty());
}

TEST(CryptoPasswordFormat, ADecryptionWithoutAReporterIsRefused) {
    // A good text with its stored tag, so the null reporter is the only thing left to refuse.
    // Without this check the mistake would surface only when some text was damaged.
    const QString text = field(cryptoVector("password", "p003 plain"), "text");
    EXPECT_THROW(awaitTask(Crypto::decryptWithPassword(text, QStringLiteral("pw"), nullptr)), std::invalid_argument);
    EXPECT_THROW(awaitTask(Crypto::decryptUtf8WithPassword(text, QStringLiteral("pw"), nullptr)),
                 std::invalid_argument);
}

// Every way a text can fail to decrypt: the result is a failure either way; only what is
// not a plain authentication failure (a wrong password) is reported, once.
TEST(CryptoPasswordFormat, FailureTable) {
    const auto& vector = cryptoVector("password", "p003 plain");
    const QString good = field(vector, "text");
    const QString password = field(vector, "password");
    const QStringList goodFields = good.split(u'-');

    struct Case {
        const char* name;
        QString text;
        QString password;
        // Reports expected from one decryption; each row is decrypted twice.
        int reports;
    };
    QString alteredCiphertext = goodFields[8];
    // The altered box still decodes to the same number of bytes, so it gets as far as
    // authentication and fails there.
    alteredCiphertext[0] = alteredCiphertext[0] == u'A' ? u'B' : u'A';
    // The first three rows reach the derivation or the box and count as a wrong password: Argon2i
    // with two passes is refused by libsodium, yet is not reported. The others fail on the text
    // itself. Nine operations is one above the highest accepted count, and 1073741825 is one byte
    // above 1 GiB. In the last row, two padding signs mean that the final character's low four
    // bits are dropped; B sets one of them, so the encoding is not the canonical one.
    const Case cases[] = {
        {"wrong password", good, QStringLiteral("wrong"), 0},
        {"altered ciphertext", replaceField(good, 8, alteredCiphertext), password, 0},
        {"argon2i with two passes", replaceField(replaceField(good, 1, "argon2i13"), 2, "2"), password, 0},
        {"cut after field 7", goodFields.mid(0, 8).join(u'-'), password, 1},
        {"no fields", QStringLiteral("formatP003"), password, 1},
        {"operations not a number", replaceField(good, 2, "two"), password, 1},
        {"memory not a number", replaceField(good, 3, "6e4"), password, 1},
        {"operations above the cap", replaceField(good, 2, "9"), password, 1},
        {"memory above the cap", replaceField(good, 3, "1073741825"), password, 1},
        {"limit beyond any integer", replaceField(good, 3, "99999999999999999999999999"), password, 1},
        {"salt not base64", replaceField(good, 4, "%%%"), password, 1},
        {"salt of 15 bytes", replaceField(good, 4, base64Encode(QByteArray(15, 'x'))), password, 1},
        {"nonce of 23 bytes", replaceField(good, 7, base64Encode(QByteArray(23, 'x'))), password, 1},
        {"ciphertext shorter than its tag", replaceField(good, 8, base64Encode(QByteArray(15, 'x'))), password, 1},
        {"ciphertext not base64", replaceField(good, 8, "%%%%"), password, 1},
        {"ciphertext of a length no base64 has", replaceField(good, 8, "abcde"), password, 1},
        {"ciphertext with bits past its last byte", replaceField(good, 8, "AAAAAAAAAAAAAAAAAAAAAB=="), password, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedRecordingReporter process;
        const auto reporter = std::make_shared<RecordingErrorReporter>();
        EXPECT_EQ(awaitTask(Crypto::decryptWithPassword(c.text, c.password, reporter)), DecryptionResult::error());
        // The same failure when the text is asked for as its UTF-8 bytes.
        EXPECT_FALSE(awaitTask(Crypto::decryptUtf8WithPassword(c.text, c.password, reporter)).bytes);
        // Twice the row's number, because both decryptions above use this one reporter.
        ASSERT_EQ(int(reporter->reports.size()), 2 * c.reports);
        for (const auto& report : reporter->reports) {
            // Both entry points report under the same name, also when the UTF-8 bytes were asked
            // for.
            EXPECT_EQ(report.storyName, u"KelvaroCryptographyV2.decryptWithPassword");
            // A report may leave the device, so it must not carry the password. The row with a
            // different password makes no report, so checking this one covers them all.
            EXPECT_FALSE(report.text.contains(password));
        }
        // Only the caller's reporter hears of it.
        EXPECT_TRUE(process->reports.empty());
    }
}

TEST(CryptoPasswordFormat, DecryptedBytesThatAreNotUtf8AreAReportedFailure) {
    const auto reporter = std::make_shared<RecordingErrorReporter>();
    const Crypto crypto(smallCryptoParameters());
    // The base64 option is the way to get such bytes into a box, since the UTF-8 writer refuses
    // them. The explicit length 2 keeps the byte array to exactly those two.
    const QString text = awaitTask(crypto.encryptWithPassword(
        base64Encode(QByteArray("\xff\xfe", 2)), QStringLiteral("pw"), false, {.usesBase64Message = true}));
    // The secret-key reader throws for the same content; the password reader turns it into a
    // result and a report.
    EXPECT_EQ(awaitTask(Crypto::decryptWithPassword(text, QStringLiteral("pw"), reporter)), DecryptionResult::error());
    const PasswordOpening opening = awaitTask(Crypto::decryptUtf8WithPassword(text, QStringLiteral("pw"), reporter));
    EXPECT_FALSE(opening.bytes);
    // Only the right key opens the box: the text is damaged, the password is not wrong.
    EXPECT_TRUE(opening.damaged);
    EXPECT_EQ(reporter->reports.size(), 2u);
}

// A box that does not open is a wrong password, unless the text's challenge response shows the
// key to be the right one: then the text is damaged.
TEST(CryptoPasswordFormat, AChallengeTellsADamagedBoxFromAWrongPassword) {
    const Crypto crypto(smallCryptoParameters());
    const auto alterBox = [](const QString& text) {
        QStringList fields = text.split(u'-');
        QString& box = fields[8];
        // The fifth character is far from the padding, so the box still decodes and only its
        // authentication breaks.
        box[4] = box[4] == u'A' ? u'B' : u'A';
        return fields.join(u'-');
    };
    const QString withChallenge = awaitTask(crypto.encryptWithPassword(QStringLiteral("m"), "pw", true));
    const QString without = awaitTask(crypto.encryptWithPassword(QStringLiteral("m"), "pw", false));
    QStringList p002 = withChallenge.split(u'-');
    // Only the tag changes; the response in field 6 stays the one computed the P003 way.
    p002[0] = QStringLiteral("formatP002");
    struct Case {
        const char* name;
        QString text;
        QString password;
        bool damaged;
        int reports;
    };
    // Damage is reported only when the recomputed response matches field 6, which proves the
    // password right. With a wrong password the response does not match, so even an altered box
    // counts as a wrong password. Without a challenge there is nothing to compare, and the reader
    // falls back to the same answer.
    const std::vector<Case> cases = {
        {"challenge, altered box, right password", alterBox(withChallenge), "pw", true, 1},
        {"challenge, altered box, wrong password", alterBox(withChallenge), "other", false, 0},
        {"challenge, sound box, wrong password", withChallenge, "other", false, 0},
        // A P002 response is keyed with the encryption key: this one's does not match.
        {"P002 response of a P003 key, altered box", alterBox(p002.join(u'-')), "pw", false, 0},
        {"no challenge, altered box: nothing tells", alterBox(without), "pw", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reporter = std::make_shared<RecordingErrorReporter>();
        const PasswordOpening opening = awaitTask(Crypto::decryptUtf8WithPassword(c.text, c.password, reporter));
        EXPECT_FALSE(opening.bytes);
        EXPECT_EQ(opening.damaged, c.damaged);
        EXPECT_EQ(int(reporter->reports.size()), c.reports);
        // Comes after the count of reports, because this second decryption uses the same reporter
        // and would add another for the damaged row.
        EXPECT_EQ(awaitTask(Crypto::decryptWithPassword(c.text, c.password, reporter)), DecryptionResult::error());
    }
}

TEST(CryptoPasswordFormat, ReaderTakesLimitsAndAlgorithmFromTheText) {
    // Limits at the caps are still accepted, whatever the reader's own settings.
    const Crypto strong({{8, 65536}, {8, 65536}});
    const QString text = awaitTask(strong.encryptWithPassword(QStringLiteral("m"), QStringLiteral("pw"), false));
    EXPECT_EQ(awaitTask(Crypto::decryptWithPassword(text, QStringLiteral("pw"), currentErrorReporter())),
              DecryptionResult::success("m"));

    // Any algorithm name other than "argon2i13" reads as Argon2id; the P002 tag reads alike.
    const auto& vector = cryptoVector("password", "p003 plain");
    const QString good = field(vector, "text");
    const QString password = field(vector, "password");
    const DecryptionResult expected = DecryptionResult::success(field(vector, "message"));
    EXPECT_EQ(awaitTask(Crypto::decryptWithPassword(replaceField(good, 1, "scrypt"), password, currentErrorReporter())),
              expected);
    EXPECT_EQ(
        awaitTask(Crypto::decryptWithPassword(replaceField(good, 0, "formatP002"), password, currentErrorReporter())),
        expected);
    // Fields after the ninth are ignored, as the secret-key reader ignores those after its third.
    EXPECT_EQ(awaitTask(Crypto::decryptWithPassword(good + QStringLiteral("-extra"), password, currentErrorReporter())),
              expected);
}

// Unlike decryption, this call has no reporter and no error result, so each refusal must reach the
// caller as an exception.
TEST(CryptoPasswordFormat, ChallengeResponseRefusesOutsideLimitsAndReportsNothing) {
    ScopedRecordingReporter reporter;
    const QString salt = base64Encode(QByteArray(16, 's'));
    const QString challenge = base64Encode(QByteArray(16, 'c'));
    // Varies the limits, algorithm and salt while the password, challenge and P003 format stay
    // fixed, so each refusal comes from the argument changed.
    const auto respond = [&](std::int64_t ops, std::int64_t mem, QString algorithm, QString saltText) {
        return awaitTask(Crypto::computePasswordChallengeResponse(QStringLiteral("pw"), challenge, saltText, ops,
                                                                  PasswordEncryptedDataFormat::p003, algorithm, mem));
    };
    // A 32-byte response in base64, made at the same small limits as the other tests.
    EXPECT_EQ(respond(1, 65536, "argon2id13", salt).size(), 44);
    EXPECT_THROW(respond(9, 65536, "argon2id13", salt), CryptoFormatError);
    // 2 GiB, above the memory cap. The cast comes before the shift because the value does not fit
    // a 32-bit signed integer.
    EXPECT_THROW(respond(1, std::int64_t(1) << 31, "argon2id13", salt), CryptoFormatError);
    EXPECT_THROW(respond(-1, 65536, "argon2id13", salt), CryptoFormatError);
    EXPECT_THROW(respond(1, 65536, "argon2id13", "%%"), CryptoFormatError);
    // Valid base64 but five bytes where a salt has 16, hence a size error and not the format error
    // of the row above.
    EXPECT_THROW(respond(1, 65536, "argon2id13", base64Encode("short")), std::out_of_range);
    EXPECT_THROW(respond(2, 65536, "argon2i13", salt), SodiumException);  // Argon2i needs three passes
    EXPECT_TRUE(reporter->reports.empty());
}

// The format is read from the start of the text, so a tag alone and a tag with further fields both
// work.
TEST(CryptoPasswordFormat, DataFormatFromText) {
    EXPECT_EQ(XPasswordEncryptedDataFormat::fromString("formatP002"), PasswordEncryptedDataFormat::deprecatedP002);
    EXPECT_EQ(XPasswordEncryptedDataFormat::fromString("formatP003-argon2id13"), PasswordEncryptedDataFormat::p003);
    // Caught by hand because the message is checked as well as the type; FAIL is reached only if
    // nothing was thrown.
    try {
        XPasswordEncryptedDataFormat::fromString("formatK002");
        FAIL() << "expected a failure";
    } catch (const UnimplementedOperationError& e) {
        EXPECT_STREQ(e.what(), "Unknown format in XPasswordEncryptionDataFormat.fromString");
    }
}

}  // namespace
}  // namespace kelvaro::testing
