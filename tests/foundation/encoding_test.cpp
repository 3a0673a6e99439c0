/*
 * Checks that the Base64 and UTF-8 helpers give an empty optional for malformed input instead of
 * repairing it.
 */
#include "foundation/base64.h"
#include "foundation/utf8.h"

#include <gtest/gtest.h>

using namespace kelvaro;

TEST(Base64, StrictDecoding) {
    EXPECT_EQ(base64Encode(QByteArray("hello")), "aGVsbG8=");
    EXPECT_EQ(base64Decode(QStringLiteral("aGVsbG8=")), QByteArray("hello"));
    EXPECT_EQ(base64Decode(QStringLiteral("")), QByteArray());
    // "aGVsbG9=" differs from the valid text only in spare bits that must be zero.
    for (const char* bad : {"aGVsbG8", "aGVsbG9=", "aGVs bG8=", "aGVsbG8==", "aG_sbG8=", "aGVsbG8=\n"})
        EXPECT_FALSE(base64Decode(QString::fromLatin1(bad))) << bad;
    EXPECT_FALSE(base64Decode(QStringLiteral("aGVsbG8é")));
}

TEST(Utf8, StrictDecoding) {
    EXPECT_EQ(decodeUtf8Strict(QByteArray("caf\xc3\xa9")), QStringLiteral("café"));
    // In order: an overlong form, a surrogate, a value past U+10FFFF, a cut sequence, a stray
    // continuation byte and an impossible byte.
    for (const char* bad : {"\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82", "\x80", "\xff"})
        EXPECT_FALSE(decodeUtf8Strict(QByteArray(bad))) << "bad sequence";
    EXPECT_TRUE(decodeUtf8Strict(QByteArray("\xf0\x9f\x98\x80")));
    EXPECT_FALSE(encodeUtf8Strict(QString(QChar(0xd800))));
    EXPECT_TRUE(encodeUtf8Strict(QString::fromUtf8("\xf0\x9f\x98\x80")));
}
