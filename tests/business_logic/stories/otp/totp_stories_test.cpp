// One-time codes against a reference table computed once with oathtool (the keys of RFC 6238's
// test vectors, written in Base32), the link reader and the countdown.
#include "business_logic/stories/otp/totp_stories.h"
#include "support/fake_clock.h"
#include "support/recording_error_reporter.h"

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

const QString kSha1Key = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
// 32 bytes take 52 Base32 characters and four padding signs, so this key also checks that padding
// is accepted.
const QString kSha256Key = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZA====");
const QString kSha512Key = QStringLiteral(
    "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNA=");

// Options left out stay unset, which is not the same as zero, so the generator's own defaults are
// put to the test.
TotpUrlDescriptor descriptor(QString secret, std::optional<QString> algorithm = std::nullopt,
                             std::optional<std::int64_t> digits = std::nullopt,
                             std::optional<std::int64_t> period = std::nullopt) {
    return TotpUrlDescriptor{std::move(secret), std::move(algorithm), digits, period};
}

TEST(TotpStories, CodesEqualTheReferenceImplementationsAtFixedTimes) {
    struct Case {
        std::int64_t seconds;
        TotpUrlDescriptor descriptor;
        const char* code;
    };
    // With 30-second periods, 59 s falls in step 1 (59 / 30 rounded down). A shorter code is the
    // end of the longer one: at 1234567890 s, 89005924 becomes 005924 with six digits. The time
    // 20000000000 does not fit in 32 bits, so it also guards the width of the arithmetic.
    const Case cases[] = {
        {59, descriptor(kSha1Key, "SHA1", 8), "94287082"},
        {1111111109, descriptor(kSha1Key, "SHA1", 8), "07081804"},
        {1234567890, descriptor(kSha1Key, "SHA1", 8), "89005924"},
        {20000000000, descriptor(kSha1Key, "SHA1", 8), "65353130"},
        {59, descriptor(kSha256Key, "SHA256", 8), "46119246"},
        {1111111109, descriptor(kSha256Key, "SHA256", 8), "68084774"},
        {2000000000, descriptor(kSha256Key, "SHA256", 8), "90698825"},
        {59, descriptor(kSha512Key, "SHA512", 8), "90693936"},
        {1234567890, descriptor(kSha512Key, "SHA512", 8), "93441116"},
        {20000000000, descriptor(kSha512Key, "SHA512", 8), "47863826"},
        // Defaults: SHA-1, 6 digits, 30 seconds; leading zeros kept.
        {1234567890, descriptor(kSha1Key), "005924"},
        {1111111109, descriptor(kSha1Key), "081804"},
        {1111111109, descriptor(kSha512Key, "SHA512", 7), "5091201"},
        {1234567890, descriptor(kSha256Key, "SHA256", 6, 60), "450756"},
        {2000000000, descriptor(kSha256Key, "SHA256", 6, 60), "471171"},
        // The usual lower-case set-up key, and an unknown algorithm name falling back to SHA-1.
        {1700000000, descriptor(QStringLiteral("jbswy3dpehpk3pxp")), "324550"},
        {59, descriptor(QStringLiteral("JBFHX9CSUMMI2IFV"), "sha256"), "996554"},
        // Digits outside 6 to 8 and periods of zero or less take the defaults.
        {1234567890, descriptor(kSha1Key, "SHA1", 10), "005924"},
        {1234567890, descriptor(kSha1Key, "SHA1", 0, 0), "005924"},
        {1234567890, descriptor(kSha1Key, "SHA1", 4, -30), "005924"},
        // No Base32: the text's bytes stretched to the digest's length, SHA-256 unless named.
        {59, descriptor(QStringLiteral("not base32!")), "892098"},
        {1234567890, descriptor(QStringLiteral("not base32!")), "069553"},
        {1234567890, descriptor(QStringLiteral("not base32!"), "SHA1"), "066913"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.descriptor.toString().toStdString() + " at " + std::to_string(c.seconds));
        // The last millisecond of the second is used: 59.999 s must still count as step 1, while
        // rounding up to 60 s would give the code of step 2.
        EXPECT_EQ(TotpStories::generateTotpAt(c.descriptor, c.seconds * 1000 + 999), QString::fromLatin1(c.code));
    }
}

TEST(TotpStories, TheCurrentCodeAndItsCountdownFollowTheClockAndThePeriod) {
    RecordingErrorReporter reporter;
    // The clock is set in microseconds to an instant of the table above, so the expected code is
    // the known 005924.
    FakeClock clock(DateTime::fromInstantMicros(1234567890LL * 1'000'000, false));
    EXPECT_EQ(TotpStories::generateTotp(descriptor(kSha1Key), reporter, clock), "005924");
    // Making a code also leaves a log entry under this name.
    EXPECT_TRUE(reporter.logs.contains("generateTotp"));

    struct Case {
        std::int64_t seconds;
        std::optional<std::int64_t> period;
        int remaining;
    };
    // The result is the period less the seconds already spent in it, so it runs from the whole
    // period down to 1 and is never 0. 1800000000 divides by both 30 and 60: at 1800000015 a
    // 60-second period has 45 seconds left, a 30-second one 15.
    const Case cases[] = {
        {1800000000, std::nullopt, 30},  // a window starts: the whole period
        {1800000030, std::nullopt, 30}, {1800000029, std::nullopt, 1},
        {1800000045, std::nullopt, 15}, {1800000045, 60, 15},
        {1800000015, 60, 45},           {1800000015, 0, 15},  // no usable period: 30 seconds
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        // Half a second is added to each time and must be ignored: at 1800000029.5 the answer is
        // still 1, not 0.
        clock.set(DateTime::fromInstantMicros(c.seconds * 1'000'000 + 500'000, true));
        EXPECT_EQ(TotpStories::remainingTotpSeconds(descriptor(kSha1Key, std::nullopt, std::nullopt, c.period), clock),
                  c.remaining);
    }
    // With no descriptor at all the period is 30 seconds. The clock still stands at the last case,
    // 15 seconds into a window, hence 15.
    EXPECT_EQ(TotpStories::remainingTotpSeconds(std::nullopt, clock), 15);
}

TEST(TotpStories, LinksAreValidatedAndRead) {
    struct Case {
        const char* uri;
        bool valid;
        QString issuer;
        std::optional<QString> login;
    };
    // The label in the path wins over the "issuer" parameter, which serves only when the label is
    // empty. The label is split at its colons and a third part is ignored, so "a:b:c" gives "a"
    // and "b". Escapes such as %20 and %40 are decoded.
    const Case cases[] = {
        {"otpauth://totp/ACME%20Co:john%40example.com?secret=JBFHX9CSUMMI2IFV&issuer=Other", true, "ACME Co",
         QStringLiteral("john@example.com")},
        {"otpauth://totp/Example?secret=JBFHX9CSUMMI2IFV", true, "Example", std::nullopt},
        {"otpauth://totp/a:b:c?secret=JBFHX9CSUMMI2IFV", true, "a", QStringLiteral("b")},
        {"otpauth://totp/?secret=JBFHX9CSUMMI2IFV&issuer=Big%20Bank", true, "Big Bank", std::nullopt},
        {"otpauth://totp?secret=JBFHX9CSUMMI2IFV", true, "", std::nullopt},
        {"otpauth://hotp/Example?secret=JBFHX9CSUMMI2IFV", false, {}, {}},
        {"otpauth://totp/Example?issuer=Example", false, {}, {}},
        {"https://totp/Example?secret=JBFHX9CSUMMI2IFV", false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        const QUrl uri(QString::fromLatin1(c.uri));
        EXPECT_EQ(TotpStories::validateTotpUri(uri), c.valid);
        if (!c.valid) {
            // The link may hold a secret: it never reaches the message.
            try {
                // Reading a refused link must throw by itself, without counting on the caller to
                // have validated it first.
                TotpStories::extractDataFromUri(uri);
                ADD_FAILURE() << "an unvalidated link was read";
            } catch (const std::logic_error& e) {
                EXPECT_FALSE(QString::fromUtf8(e.what()).contains("JBFHX9CSUMMI2IFV"));
            }
            // A refused link has no data to compare, so the checks below are for valid ones only.
            continue;
        }
        const TotpInitialData data = TotpStories::extractDataFromUri(uri);
        EXPECT_EQ(data.issuer, c.issuer);
        EXPECT_EQ(data.login, c.login);
        // All the valid links carry this one secret and no other option, so the rest of the
        // descriptor must be as fromSecret leaves it.
        EXPECT_EQ(data.descriptor, TotpUrlDescriptor::fromSecret("JBFHX9CSUMMI2IFV"));
    }
    const auto full =
        TotpStories::extractDataFromUri(QUrl("otpauth://totp/X:y?secret=ABC&algorithm=SHA512&digits=8&period=60"));
    // Every option the link names must reach its own field; digits and period are both numbers and
    // easy to swap.
    EXPECT_EQ(full.descriptor, descriptor("ABC", "SHA512", 8, 60));
    // Digits that are not a number are refused when the link is read, whereas a number out of
    // range, such as 10, is accepted by the generator and replaced by its default.
    EXPECT_THROW(TotpStories::extractDataFromUri(QUrl("otpauth://totp/X:y?secret=ABC&digits=eight")), TotpFormatError);
}

}  // namespace
