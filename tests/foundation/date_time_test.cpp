#include "foundation/date_time.h"
#include "foundation/json_io.h"

#include <gtest/gtest.h>

using kelvaro::DateTime;

TEST(DateTime, RoundTripsItsOwnTexts) {
    const char* texts[] = {
        "2024-03-05T07:08:09.123",       "2024-03-05T07:08:09.123Z",    "2024-03-05T07:08:09.123456",
        "2024-03-05T07:08:09.000001Z",   "1969-12-31T23:59:59.999Z",    "0001-01-01T00:00:00.000",
        "9999-12-31T23:59:59.999999Z",   "-0044-03-15T12:00:00.000Z",   "+012345-01-01T00:00:00.000Z",
    };
    for (const char* t : texts) {
        auto d = DateTime::tryParse(std::string_view(t));
        ASSERT_TRUE(d) << t;
        EXPECT_EQ(d->toIsoString(), t);
        EXPECT_EQ(DateTime::parse(d->toIsoString()), *d) << t;
    }
}

TEST(DateTime, ReadsTheAcceptedForms) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"2024-03-05", "2024-03-05T00:00:00.000"},
        {"20240305", "2024-03-05T00:00:00.000"},
        {"2024-03-05 07:08", "2024-03-05T07:08:00.000"},
        {"2024-03-05T07", "2024-03-05T07:00:00.000"},
        {"2024-03-05T070809", "2024-03-05T07:08:09.000"},
        {"2024-03-05T07:08:09,5", "2024-03-05T07:08:09.500"},
        {"2024-03-05T07:08:09.1234567", "2024-03-05T07:08:09.123456"},
        {"2024-03-05T07:08:09z", "2024-03-05T07:08:09.000Z"},
        {"2024-03-05T07:08:09+02", "2024-03-05T05:08:09.000Z"},
        {"2024-03-05T07:08:09+0230", "2024-03-05T04:38:09.000Z"},
        {"2024-03-05T01:08:09-02:30", "2024-03-05T03:38:09.000Z"},
        {"2024-03-05T00:30:00+01:00", "2024-03-04T23:30:00.000Z"},
        {"2024-13-01T00:00:00", "2025-01-01T00:00:00.000"},
        {"2024-02-30T00:00:00Z", "2024-03-01T00:00:00.000Z"},
    };
    for (const auto& c : cases) {
        auto d = DateTime::tryParse(std::string_view(c.in));
        ASSERT_TRUE(d) << c.in;
        EXPECT_EQ(d->toIsoString(), c.out) << c.in;
    }
}

TEST(DateTime, RefusesMalformedTexts) {
    for (const char* t : {"", "2024", "2024-3-05", "2024-03-05X07:00", "2024-03-05T7:00", "2024-03-05T07:08:09.",
                          "2024-03-05T07:08:09+2", "2024-03-05T07:08:09Zjunk", "abcd-ef-gh"}) {
        EXPECT_FALSE(DateTime::tryParse(std::string_view(t))) << t;
    }
    EXPECT_THROW(DateTime::parse("nope", "date"), kelvaro::JsonFormatError);
}

TEST(DateTime, LocalAndUtcWithSameDigitsDiffer) {
    auto local = DateTime::parse("2024-03-05T07:08:09.123");
    auto utc = DateTime::parse("2024-03-05T07:08:09.123Z");
    EXPECT_NE(local, utc);
    EXPECT_EQ(local.wallMicros(), utc.wallMicros());
    EXPECT_EQ(utc.toLocal().toUtc(), utc);
}

TEST(DateTime, ComponentsAndArithmetic) {
    auto d = DateTime::utc(2024, 2, 29, 23, 59, 59, 999, 999);
    EXPECT_EQ(d.year(), 2024);
    EXPECT_EQ(d.month(), 2);
    EXPECT_EQ(d.day(), 29);
    EXPECT_EQ(d.microsecond(), 999);
    EXPECT_EQ(d.weekday(), 4);  // a Thursday
    auto next = d.addMicros(1);
    EXPECT_EQ(next.toIsoString(), "2024-03-01T00:00:00.000Z");
    EXPECT_TRUE(d.isBefore(next));
    EXPECT_EQ(next.microsSince(d), 1);
}

TEST(DateTime, NowHasMicrosecondsAndIsLocal) {
    auto a = DateTime::now();
    EXPECT_FALSE(a.isUtc());
    EXPECT_LE(std::abs(a.toUtc().millisecondsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()), 1000);
}
