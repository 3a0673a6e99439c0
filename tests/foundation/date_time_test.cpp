/*
 * Pins down which texts DateTime reads, what it writes back and how its values compare. Tables of
 * texts go through tryParse, which answers a refusal with an empty optional, while parse throws a
 * JsonFormatError; accepted dates are then written with toIsoString or compared with dates built
 * from numbers. Together the cases fix the rules: a text with a zone becomes UTC and one without
 * stays local, the fraction is written with three digits or with six when microseconds need them,
 * and years run from 1 to 9999. The tests share no state.
 */
#include "foundation/date_time.h"
#include "foundation/json_io.h"

#include <gtest/gtest.h>

#include <optional>

using kelvaro::DateTime;

// Each text is already in the written form, so it must come back character for character. The list
// covers both zones, both fraction lengths, a leap day, a date before 1970 and the first and last
// years.
TEST(DateTime, RoundTripsItsOwnTexts) {
    const char* texts[] = {
        "2024-03-05T07:08:09.123",     "2024-03-05T07:08:09.123Z", "2024-03-05T07:08:09.123456",
        "2024-03-05T07:08:09.000001Z", "1969-12-31T23:59:59.999Z", "0001-01-01T00:00:00.000",
        "9999-12-31T23:59:59.999999Z", "0001-01-01T00:00:00.000Z", "9999-12-31T23:59:59.999",
        "2024-02-29T00:00:00.000",
    };
    for (const char* t : texts) {
        auto d = DateTime::tryParse(std::string_view(t));
        ASSERT_TRUE(d) << t;
        EXPECT_EQ(d->toIsoString(), t);
        // Equality covers the zone as well as the digits, which the comparison of texts alone
        // would not show for the value itself.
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
        {"+2024-03-05", "2024-03-05T00:00:00.000"},
        {"+002024-03-05", "2024-03-05T00:00:00.000"},
        {"2024-03-05T07:08:09+18:00", "2024-03-04T13:08:09.000Z"},
        {"2024-03-05T07:08:09-1800", "2024-03-06T01:08:09.000Z"},
        {"0001-01-01T12:00:00+11:59", "0001-01-01T00:01:00.000Z"},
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
        // Fields have fixed widths, so a one-digit month, hour or offset is refused, as are a
        // separator with no fraction after it and anything left over behind the zone.
        EXPECT_FALSE(DateTime::tryParse(std::string_view(t))) << t;
    }
    EXPECT_THROW(DateTime::parse("nope", "date"), kelvaro::JsonFormatError);
}

// Texts in the form our writers write are read by position; texts that only look like it (a
// fraction of another length, an offset, a lower-case zone, a comma or a space) go to the
// general reading. Either way the same text gives the same date, or is refused.
TEST(DateTime, ReadsTheWrittenFormAndItsNeighbours) {
    // The expected dates are built from numbers, not parsed, so a mistake shared by the reader and
    // the writer cannot hide. The last two arguments are milliseconds and the microseconds beyond
    // them: .12345 is 123 and 450, and .12 is 120. An empty out means the text must be refused;
    // 2000 has a 29 February while 2100 has none, and 00:00 at +00:01 on the first day falls a
    // minute before year 1.
    struct Case {
        const char* in;
        std::optional<DateTime> out;
    } cases[] = {
        {"2024-03-05T14:07:09.000", DateTime::local(2024, 3, 5, 14, 7, 9)},
        {"2024-03-05T14:07:09.120Z", DateTime::utc(2024, 3, 5, 14, 7, 9, 120)},
        {"2024-03-05T14:07:09.120345", DateTime::local(2024, 3, 5, 14, 7, 9, 120, 345)},
        {"2024-03-05T14:07:09.000001Z", DateTime::utc(2024, 3, 5, 14, 7, 9, 0, 1)},
        {"2024-02-29T23:59:59.999Z", DateTime::utc(2024, 2, 29, 23, 59, 59, 999)},
        {"2000-02-29T00:00:00.000", DateTime::local(2000, 2, 29)},
        {"0001-01-01T00:00:00.000", DateTime::local(1)},
        {"9999-12-31T23:59:59.999999Z", DateTime::utc(9999, 12, 31, 23, 59, 59, 999, 999)},
        // Neighbours, read by the general grammar.
        {"2024-03-05T14:07:09.123+01", DateTime::utc(2024, 3, 5, 13, 7, 9, 123)},
        {"2024-03-05T14:07:09.000-0130", DateTime::utc(2024, 3, 5, 15, 37, 9)},
        {"2024-03-05T14:07:09.12345Z", DateTime::utc(2024, 3, 5, 14, 7, 9, 123, 450)},
        {"2024-03-05T14:07:09.1234", DateTime::local(2024, 3, 5, 14, 7, 9, 123, 400)},
        {"2024-03-05T14:07:09.1234567Z", DateTime::utc(2024, 3, 5, 14, 7, 9, 123, 456)},
        {"2024-03-05T14:07:09.123z", DateTime::utc(2024, 3, 5, 14, 7, 9, 123)},
        {"2024-03-05 14:07:09.123", DateTime::local(2024, 3, 5, 14, 7, 9, 123)},
        {"2024-03-05T14:07:09,123", DateTime::local(2024, 3, 5, 14, 7, 9, 123)},
        {"20240305T140709.123000Z", DateTime::utc(2024, 3, 5, 14, 7, 9, 123)},
        {"2024-03-05T14:07:09.12", DateTime::local(2024, 3, 5, 14, 7, 9, 120)},
        // Refused, by position or by the general grammar.
        {"2023-02-29T00:00:00.000", std::nullopt},
        {"2100-02-29T00:00:00.000Z", std::nullopt},
        {"2024-04-31T00:00:00.000", std::nullopt},
        {"2024-13-01T00:00:00.000", std::nullopt},
        {"2024-00-01T00:00:00.000", std::nullopt},
        {"2024-01-00T00:00:00.000", std::nullopt},
        {"0000-12-31T00:00:00.000", std::nullopt},
        {"2024-03-05T24:00:00.000", std::nullopt},
        {"2024-03-05T23:60:00.000Z", std::nullopt},
        {"2024-03-05T23:59:60.000000", std::nullopt},
        {"2024-03-05T14:07:09.12a", std::nullopt},
        {"2024-03-05T14:07:09.123Zx", std::nullopt},
        {"2024-03-05T14:07:09.123456X", std::nullopt},
        {"2024-03-05T14:07:09.1\xff"
         "3",
         std::nullopt},
        {"+024-03-05T14:07:09.123", std::nullopt},
        {"2024-03-05T14:07:09:123", std::nullopt},
        {"2024/03/05T14:07:09.123", std::nullopt},
        {"2024-03-05T14:07:09.000+18:01", std::nullopt},
        {"0001-01-01T00:00:00.000+00:01", std::nullopt},
    };
    for (const Case& c : cases) {
        // Names the input in the failure message of either check below.
        SCOPED_TRACE(c.in);
        EXPECT_EQ(DateTime::tryParse(std::string_view(c.in)), c.out);
        // Whatever form was read, writing the date and reading it again must give the same date; a
        // refused text has nothing to write.
        if (c.out) {
            EXPECT_EQ(DateTime::tryParse(c.out->toIsoString()), c.out);
        }
    }
}

// Any one digit of the written form changed to a byte next to the digits, a sign or a letter
// makes a text that no reading takes. (A space before the "Z" would be taken: the general
// grammar allows one there.)
TEST(DateTime, RefusesTheWrittenFormWithAnyDigitReplaced) {
    // Held as std::string because a replacement may be a zero byte: a plain C string would end
    // there and test a shorter text instead.
    for (const std::string written : {"2024-03-05T14:07:09.123", "2024-03-05T14:07:09.123Z",
                                      "2024-03-05T14:07:09.123456", "2024-03-05T14:07:09.123456Z"}) {
        // The untouched text must read, or the refusals below would prove nothing about the
        // changed digit.
        ASSERT_TRUE(DateTime::tryParse(written));
        for (std::size_t i = 0; i < written.size(); ++i) {
            if (written[i] < '0' || written[i] > '9') continue;
            // The slash and the colon sit just before '0' and just after '9' in ASCII, where a
            // range check that is off by one would let them in. With 17 digits, the shortest text
            // alone gives 102 variants.
            for (const char replacement : {'/', ':', '+', '-', 'a', '\0'}) {
                // Starts from a new copy each time, so exactly one digit differs from the written
                // form.
                std::string text = written;
                text[i] = replacement;
                EXPECT_FALSE(DateTime::tryParse(text)) << text;
            }
        }
    }
}

// Nothing out of range is carried into the next field: each of these would otherwise read
// as another date (or, for the six-digit year, overflow the microseconds).
TEST(DateTime, RefusesFieldsOutOfRange) {
    // In the last two texts every field is valid, but 00:00 at +01:00 falls an hour before year 1,
    // and 23:30 at -01:00 is 00:30 in year 10000.
    for (const char* t :
         {"+999999-01-01T00:00:00", "-999999-01-01T00:00:00", "+012345-01-01T00:00:00.000Z", "10000-01-01",
          "0000-12-31", "-0044-03-15T12:00:00.000Z", "2024-13-01T00:00:00", "2024-00-10", "2024-01-00",
          "2024-02-30T00:00:00Z", "2023-02-29", "2024-04-31", "2024-03-05T25:00:00", "2024-03-05T24:00:00",
          "2024-03-05T23:60:00", "2024-03-05T23:59:60", "2024-03-05T07:08:09+99:99", "2024-03-05T07:08:09+18:01",
          "2024-03-05T07:08:09-19", "2024-03-05T07:08:09+10:60",
          // Inside the range as written, outside once the offset is applied.
          "0001-01-01T00:00:00+01:00", "9999-12-31T23:30:00-01:00"}) {
        EXPECT_FALSE(DateTime::tryParse(std::string_view(t))) << t;
    }
    // Caught by hand rather than with EXPECT_THROW because the error itself is examined.
    try {
        DateTime::parse("2024-13-01T00:00:00", "expiryDate");
        ADD_FAILURE() << "read a thirteenth month";
    } catch (const kelvaro::JsonFormatError& error) {
        // The error carries the key given to parse, while its text must not quote the refused
        // value.
        EXPECT_EQ(error.key(), "expiryDate");
        EXPECT_EQ(std::string(error.what()).find("2024"), std::string::npos);
    }
}

// What the reader refuses is not written either.
TEST(DateTime, WritesNoYearItCannotRead) {
    // One microsecond after the last of 9999 is in year 10000, and one before the first of year 1
    // is in year 0; tryParse refuses both years.
    EXPECT_THROW(DateTime::utc(9999, 12, 31, 23, 59, 59, 999, 999).addMicros(1).toIsoString(),
                 kelvaro::JsonFormatError);
    EXPECT_THROW(DateTime::utc(1, 1, 1).addMicros(-1).toIsoString(), kelvaro::JsonFormatError);
}

// The zone is part of a date's identity: the same wall clock digits in local time and in UTC are
// equal in wallMicros and still unequal as dates.
TEST(DateTime, LocalAndUtcWithSameDigitsDiffer) {
    auto local = DateTime::parse("2024-03-05T07:08:09.123");
    auto utc = DateTime::parse("2024-03-05T07:08:09.123Z");
    EXPECT_NE(local, utc);
    EXPECT_EQ(local.wallMicros(), utc.wallMicros());
    // Changing zone and back must keep the instant and the UTC mark.
    EXPECT_EQ(utc.toLocal().toUtc(), utc);
}

TEST(DateTime, ComponentsAndArithmetic) {
    auto d = DateTime::utc(2024, 2, 29, 23, 59, 59, 999, 999);
    EXPECT_EQ(d.year(), 2024);
    EXPECT_EQ(d.month(), 2);
    EXPECT_EQ(d.day(), 29);
    // Only the part below the millisecond, so 999 here and not 999999.
    EXPECT_EQ(d.microsecond(), 999);
    EXPECT_EQ(d.weekday(), 4);  // a Thursday
    // The last microsecond of a leap day, so adding one carries through every smaller field into
    // the next month.
    auto next = d.addMicros(1);
    EXPECT_EQ(next.toIsoString(), "2024-03-01T00:00:00.000Z");
    EXPECT_TRUE(d.isBefore(next));
    EXPECT_EQ(next.microsSince(d), 1);
}

TEST(DateTime, NowHasMicrosecondsAndIsLocal) {
    auto a = DateTime::now();
    EXPECT_FALSE(a.isUtc());
    // The two clocks are read one after the other, hence the second of tolerance; a wrong zone
    // conversion would miss by far more.
    EXPECT_LE(std::abs(a.toUtc().millisecondsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()), 1000);
}
