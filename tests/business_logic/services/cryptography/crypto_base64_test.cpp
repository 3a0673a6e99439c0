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

}  // namespace
}  // namespace kelvaro::testing
