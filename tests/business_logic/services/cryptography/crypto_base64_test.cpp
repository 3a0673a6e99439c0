// The fast decoder used for public fields must accept and refuse exactly what the strict
// (libsodium) decoder does.

#include "business_logic/services/cryptography/crypto_errors.h"
#include "business_logic/services/cryptography/crypto_internal.h"
#include "foundation/base64.h"

#include <gtest/gtest.h>

#include <random>

namespace kelvaro::testing {
namespace {

std::optional<QByteArray> fastDecode(const QString& text) {
    try {
        return crypto_detail::decodeBase64(text, "test");
    } catch (const CryptoFormatError&) {
        return std::nullopt;
    }
}

TEST(CryptoBase64, FastDecoderAgreesWithTheStrictOne) {
    std::mt19937 rng(7);
    for (int length = 0; length < 70; ++length) {
        QByteArray bytes(length, Qt::Uninitialized);
        for (auto& b : bytes) b = char(rng());
        const QString text = base64Encode(bytes);
        ASSERT_EQ(fastDecode(text), bytes) << length;
    }
    const QString withNul = QStringLiteral("QUJ") + QChar(u'\0');
    const QString rejected[] = {
        withNul, "Q",        "QQ",     "QQ=",   "QR==",     "QUJ=",      "A===", "====",    "QQ=A",
        "Q Q==", "QQ==QQ==", "QUJD\n", "QUJD-", "QUJD_A==", "QUJ\u00e9", "=QUJ", "QUJDRA=", "QUJDRA==="};
    for (const QString& text : rejected) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(base64Decode(text), std::nullopt);
        EXPECT_EQ(fastDecode(text), std::nullopt);
    }
}

// The encoder that writes ciphertexts into their text: every length modulo three, every byte
// value, and the bytes around it left alone.
TEST(CryptoBase64, EncoderIntoTextAgreesWithQt) {
    std::mt19937 rng(11);
    for (int length = 0; length < 70; ++length) {
        QByteArray bytes(length, Qt::Uninitialized);
        for (int i = 0; i < length; ++i) bytes[i] = char(length < 64 ? rng() : 4 * i + length);
        const std::size_t encoded = crypto_detail::base64Length(std::size_t(length));
        QString text(qsizetype(encoded) + 2, u'#');
        crypto_detail::encodeBase64Into(bytes, reinterpret_cast<char16_t*>(text.data()) + 1);
        EXPECT_EQ(text, "#" + QString::fromLatin1(bytes.toBase64()) + "#") << length;
    }
}

}  // namespace
}  // namespace kelvaro::testing
