/*
 * Implements a date and time held as one count of microseconds since 1970-01-01T00:00 on the
 * value's own wall clock, plus a flag for UTC. Calendar fields and the ISO text come straight from
 * that count, while comparison, conversion and addition work on the UTC instant, so a local value
 * consults the system's time zone there. Whole days are split off by rounding down, which keeps
 * the time of day from going negative before 1970. Parsing tries a reader of fixed positions first
 * and then a general grammar.
 */
#include "foundation/date_time.h"

#include "foundation/json_io.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace kelvaro {

namespace {
constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kMicrosPerDay = 86'400 * kMicrosPerSecond;

// Rounds towards minus infinity where C++ division truncates towards zero: -1 / 86400 is 0, but
// here it is -1, the day before. b must not be zero.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days from 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last.
    y -= m <= 2;
    // The calendar repeats every 400 years, or 146097 days. Rounding down keeps yoe within 0 to
    // 399 for negative years too.
    const std::int64_t era = floorDiv(y, 400);
    const unsigned yoe = unsigned(y - era * 400);
    // With months counted from March as 0, (153 * month + 2) / 5 gives the days before each one:
    // 0, 31, 61, 92 and so on. The -3 wraps as unsigned, and the sum wraps back to m - 3.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01. That last date has era 4, yoe
    // 369, doy 306 and doe 135080, and 584388 + 135080 - 719468 is 0.
    return era * 146097 + std::int64_t(doe) - 719468;
}

struct Civil {
    std::int64_t y;
    unsigned m;
    unsigned d;
};

Civil civilFromDays(std::int64_t z) {
    // Undoes daysFromCivil, starting by moving day 0 back to 0000-03-01.
    z += 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const unsigned doe = unsigned(z - era * 146097);
    // Takes out the leap days before dividing by 365. Without the last term the final day of an
    // era, doe 146096, would come out as year 400 instead of 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = std::int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months from March as 0: doy 306 gives 1532 / 153 = 10, which is January, and the year then
    // goes up by one.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

std::int64_t wallFromComponents(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                                std::int64_t minute, std::int64_t second, std::int64_t milli, std::int64_t micro) {
    // Normalise the month first, then let days, hours and the rest carry over.
    const std::int64_t m0 = month - 1;
    // Month 14 of 2023 has m0 13 and becomes February 2024; month 0 has m0 -1 and becomes December
    // of the year before.
    year += floorDiv(m0, 12);
    const unsigned m = unsigned(m0 - floorDiv(m0, 12) * 12) + 1;
    // Nothing is checked against a range here: day 0 is the last day of the previous month, and
    // minute 90 counts as an hour and a half.
    const std::int64_t days = daysFromCivil(year, m, 1) + (day - 1);
    return days * kMicrosPerDay + ((hour * 60 + minute) * 60 + second) * kMicrosPerSecond + milli * 1000 + micro;
}

// Offset of local time from UTC, in seconds, at the given UTC instant.
std::int64_t localOffsetAtInstant(std::int64_t instantSeconds) {
    std::time_t t = std::time_t(instantSeconds);
    std::tm tmLocal{};
    localtime_r(&t, &tmLocal);
    // Positive east of Greenwich, with any daylight saving time in force at that instant included.
    return tmLocal.tm_gmtoff;
}

std::int64_t localWallToInstant(std::int64_t wallMicros) {
    // Guess with the offset at the wall time read as UTC, then correct once (DST edges).
    const std::int64_t wallSeconds = floorDiv(wallMicros, kMicrosPerSecond);
    const std::int64_t rest = wallMicros - wallSeconds * kMicrosPerSecond;
    // Where the offset goes from +1 h to +2 h and 02:00 jumps to 03:00, the skipped wall time
    // 02:30 first guesses 00:30 UTC, then settles on 01:30 UTC, which reads back as 03:30.
    std::int64_t guess = wallSeconds - localOffsetAtInstant(wallSeconds);
    guess = wallSeconds - localOffsetAtInstant(guess);
    return guess * kMicrosPerSecond + rest;
}

std::int64_t instantToLocalWall(std::int64_t instantMicros) {
    const std::int64_t s = floorDiv(instantMicros, kMicrosPerSecond);
    return instantMicros + localOffsetAtInstant(s) * kMicrosPerSecond;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A reading position in a text. A failed take or digits leaves the position where it was, so
// optional parts can be tried in turn.
struct Cursor {
    std::string_view s;
    std::size_t i = 0;
    bool atEnd() const { return i >= s.size(); }
    // The '\0' given at the end equals no digit or separator the parser tests for, so callers can
    // peek without a bounds check.
    char peek() const { return atEnd() ? '\0' : s[i]; }
    bool take(char c) {
        if (peek() == c) {
            ++i;
            return true;
        }
        return false;
    }
    // Exactly n digits.
    std::optional<int> digits(int n) {
        if (i + std::size_t(n) > s.size()) return std::nullopt;
        int v = 0;
        for (int k = 0; k < n; ++k) {
            if (!isDigit(s[i + k])) return std::nullopt;
            v = v * 10 + (s[i + k] - '0');
        }
        i += std::size_t(n);
        return v;
    }
};
}  // namespace

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second, int millisecond,
                         int microsecond) {
    return DateTime(wallFromComponents(year, month, day, hour, minute, second, millisecond, microsecond), false);
}

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       int microsecond) {
    return DateTime(wallFromComponents(year, month, day, hour, minute, second, millisecond, microsecond), true);
}

// Takes the count as the wall clock's own reading, with no zone lookup; an instant must go through
// fromInstantMicros instead.
DateTime DateTime::fromWallMicros(std::int64_t micros, bool isUtc) {
    return DateTime(micros, isUtc);
}

DateTime DateTime::fromInstantMicros(std::int64_t instant, bool isUtc) {
    return isUtc ? DateTime(instant, true) : DateTime(instantToLocalWall(instant), false);
}

DateTime DateTime::fromQDateTime(const QDateTime& dt) {
    // QDateTime counts milliseconds, so the microsecond part comes out as zero.
    const std::int64_t instant = dt.toMSecsSinceEpoch() * 1000;
    // A QDateTime with another zone or a fixed offset becomes local time at the same instant.
    return fromInstantMicros(instant, dt.timeSpec() == Qt::UTC);
}

DateTime DateTime::now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return fromInstantMicros(std::chrono::duration_cast<std::chrono::microseconds>(since).count(), false);
}

std::optional<DateTime> DateTime::tryParse(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return tryParse(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

namespace {
constexpr int kMinYear = 1;
constexpr int kMaxYear = 9999;
constexpr int kMaxOffsetMinutes = 18 * 60;

bool isLeapYear(std::int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(std::int64_t year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

bool yearInRange(std::int64_t wallMicros) {
    const std::int64_t y = civilFromDays(floorDiv(wallMicros, kMicrosPerDay)).y;
    return y >= kMinYear && y <= kMaxYear;
}

// One digit of the written form and its value; a bit from 16 up set in `bad` for anything
// that is no digit: below '0' the value wraps around, above '9' it is 10 or more and so is 16
// or more once 6 is added.
[[gnu::always_inline]] inline unsigned writtenDigit(const char* s, std::size_t i, unsigned& bad) {
    const unsigned d = unsigned(static_cast<unsigned char>(s[i])) - unsigned('0');
    bad |= d | (d + 6);
    return d;
}

[[gnu::always_inline]] inline unsigned writtenDigits(const char* s, std::size_t i, unsigned& bad) {
    return writtenDigit(s, i, bad) * 10 + writtenDigit(s, i + 1, bad);
}

// The form our writers write, "yyyy-MM-ddTHH:mm:ss.fff", with three more digits of fraction
// or not, "Z" or not: read by position, without the general grammar. None for anything else
// (then the general reading decides); what it reads, the general reading reads the same.
std::optional<DateTime> tryParseCanonical(std::string_view text) {
    const std::size_t n = text.size();
    // Three fraction digits make 23 characters and six make 26, each one longer with "Z". The
    // length test also keeps the fixed indices below inside the text.
    if (n != 23 && n != 24 && n != 26 && n != 27) return std::nullopt;
    const char* s = text.data();
    const bool utc = n % 3 == 0;  // 24 and 27
    const bool micros = n >= 26;
    if ((utc && s[n - 1] != 'Z') || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':' ||
        s[19] != '.')
        return std::nullopt;
    // Digits are gathered without a branch and judged once afterwards; until then the numbers may
    // be meaningless.
    unsigned bad = 0;
    const unsigned year = writtenDigits(s, 0, bad) * 100 + writtenDigits(s, 2, bad);
    const unsigned month = writtenDigits(s, 5, bad);
    const unsigned day = writtenDigits(s, 8, bad);
    const unsigned hour = writtenDigits(s, 11, bad);
    const unsigned minute = writtenDigits(s, 14, bad);
    const unsigned second = writtenDigits(s, 17, bad);
    // Scaled to microseconds: ".123" gives 123000, and "456" after it makes 123456.
    unsigned fraction = (writtenDigit(s, 20, bad) * 100 + writtenDigits(s, 21, bad)) * 1000;
    if (micros) fraction += writtenDigit(s, 23, bad) * 100 + writtenDigits(s, 24, bad);
    // Real digits may set the low four bits (9 | 15 is 15), while ':' gives 10 | 16 = 26. The
    // month test must stay ahead of daysInMonth, which indexes a table by it.
    if ((bad & ~15u) != 0 || year < kMinYear || month < 1 || month > 12 || day < 1 ||
        day > unsigned(daysInMonth(year, int(month))) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // Days from 1970-01-01 as daysFromCivil counts them, for a year from 1 on (no negative
    // era, so no division by a variable).
    const unsigned y = year - (month <= 2);
    const unsigned era = y / 400;
    const unsigned yoe = y - era * 400;
    const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t days = std::int64_t(era) * 146097 + std::int64_t(doe) - 719468;
    // Without an offset, a year in range stays in range.
    return DateTime::fromWallMicros(
        days * kMicrosPerDay + std::int64_t((hour * 60 + minute) * 60 + second) * kMicrosPerSecond + fraction, utc);
}
}  // namespace

std::optional<DateTime> DateTime::tryParse(std::string_view text) {
    if (std::optional<DateTime> canonical = tryParseCanonical(text)) return canonical;
    Cursor c{text};
    // Year: optional sign, 4 to 6 digits.
    int sign = 1;
    if (c.take('-'))
        sign = -1;
    else
        c.take('+');
    std::size_t start = c.i;
    std::int64_t year = 0;
    while (!c.atEnd() && isDigit(c.peek()) && c.i - start < 6) year = year * 10 + (text[c.i++] - '0');
    const std::size_t yearDigits = c.i - start;
    if (yearDigits < 4) return std::nullopt;
    // "yyyyMMdd" with a six-digit year would be ambiguous; like the reference grammar,
    // six digits followed by digits re-split as a four-digit year.
    if (yearDigits > 4 && c.peek() != '-') {
        // "20240115" was first read as year 202401 with "15" left over; this goes back to 2024 and
        // resumes at "0115".
        c.i = start + 4;
        year = 0;
        for (std::size_t k = start; k < start + 4; ++k) year = year * 10 + (text[k] - '0');
    }
    // A signed year passes the grammar, but a negative one, like year 0, fails the range test
    // below.
    year *= sign;
    // Each dash is optional on its own, so "2024-0115" reads as 2024-01-15.
    c.take('-');
    auto month = c.digits(2);
    if (!month) return std::nullopt;
    c.take('-');
    auto day = c.digits(2);
    if (!day) return std::nullopt;
    // Every field in its range: nothing is carried into the next one, so a text names one
    // date only and the arithmetic below cannot overflow.
    if (year < kMinYear || year > kMaxYear || *month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(year, *month))
        return std::nullopt;

    int hour = 0, minute = 0, second = 0;
    std::int64_t fraction = 0;
    bool utc = false;
    std::int64_t offsetMinutes = 0;
    // A date with nothing after it means midnight, local time.
    if (!c.atEnd()) {
        if (!(c.take('T') || c.take(' '))) return std::nullopt;
        auto h = c.digits(2);
        if (!h) return std::nullopt;
        hour = *h;
        if (c.peek() == ':' || isDigit(c.peek())) {
            c.take(':');
            auto mi = c.digits(2);
            if (!mi) return std::nullopt;
            minute = *mi;
            if (c.peek() == ':' || isDigit(c.peek())) {
                c.take(':');
                auto se = c.digits(2);
                if (!se) return std::nullopt;
                second = *se;
                if (c.peek() == '.' || c.peek() == ',') {
                    ++c.i;
                    const std::size_t fs = c.i;
                    while (!c.atEnd() && isDigit(c.peek())) ++c.i;
                    const std::size_t n = c.i - fs;
                    if (n == 0) return std::nullopt;
                    // Pads or cuts to six digits: ".5" gives 500000 and ".1234567" gives 123456,
                    // with no rounding.
                    for (std::size_t k = 0; k < 6; ++k) fraction = fraction * 10 + (k < n ? text[fs + k] - '0' : 0);
                }
            }
        }
        // Refuses 24:00 and a leap second written as 60 as well.
        if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
        // Zone.
        std::size_t zoneStart = c.i;
        c.take(' ');
        if (c.take('Z') || c.take('z')) {
            utc = true;
        } else if (c.peek() == '+' || c.peek() == '-') {
            const int zsign = c.peek() == '-' ? -1 : 1;
            ++c.i;
            auto zh = c.digits(2);
            if (!zh) return std::nullopt;
            int zm = 0;
            if (!c.atEnd()) {
                c.take(':');
                auto m = c.digits(2);
                if (!m) return std::nullopt;
                zm = *m;
            }
            // An offset may reach 18:00 either way; 18:01 is refused.
            if (zm > 59 || *zh * 60 + zm > kMaxOffsetMinutes) return std::nullopt;
            // A time with an offset is stored as UTC, and the offset itself is not kept.
            utc = true;
            offsetMinutes = zsign * (*zh * 60 + zm);
        } else {
            // Gives back a space taken above, so that a text with a trailing space fails the end
            // test.
            c.i = zoneStart;
        }
        if (!c.atEnd()) return std::nullopt;
    }
    std::int64_t micros = wallFromComponents(year, *month, *day, hour, minute, second, 0, fraction);
    // 10:00+02:00 becomes 08:00 UTC. For "Z" and for local time the offset is 0.
    micros -= offsetMinutes * 60 * kMicrosPerSecond;
    // An offset may move the first or last day across the range ("0001-01-01T00:00+01:00").
    if (!yearInRange(micros)) return std::nullopt;
    return DateTime(micros, utc);
}

DateTime DateTime::parse(std::string_view text, std::string_view key) {
    auto d = tryParse(text);
    if (!d) throw JsonFormatError(std::string(key), "an ISO 8601 date");
    return *d;
}

std::string DateTime::toIsoString() const {
    const std::int64_t days = floorDiv(_micros, kMicrosPerDay);
    // Stays within one day even before 1970: -1 microsecond is day -1 with rest 86399999999, or
    // 23:59:59.999999 on 1969-12-31.
    std::int64_t rest = _micros - days * kMicrosPerDay;
    const Civil c = civilFromDays(days);
    const int h = int(rest / (3600 * kMicrosPerSecond));
    rest %= 3600 * kMicrosPerSecond;
    const int mi = int(rest / (60 * kMicrosPerSecond));
    rest %= 60 * kMicrosPerSecond;
    const int s = int(rest / kMicrosPerSecond);
    rest %= kMicrosPerSecond;
    const int ms = int(rest / 1000);
    const int us = int(rest % 1000);

    // What the reader would refuse is not written: such a date comes only from arithmetic
    // gone astray, and a stored text that cannot be read back would lose the whole document.
    if (c.y < kMinYear || c.y > kMaxYear) throw JsonFormatError("<date>", "a year from 0001 to 9999");
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%03d", int(c.y), c.m, c.d, h, mi, s, ms);
    std::string out(buf);
    // Written only when not zero, which gives 23 or 26 characters before any "Z", the lengths
    // tryParseCanonical accepts.
    if (us != 0) {
        char u[8];
        std::snprintf(u, sizeof u, "%03d", us);
        out += u;
    }
    // A local time carries no mark, so it is read back as local time in whatever zone the reader
    // runs.
    if (_utc) out += 'Z';
    return out;
}

// For a local value the zone rules are looked up at each call; no offset is stored.
std::int64_t DateTime::instantMicros() const {
    return _utc ? _micros : localWallToInstant(_micros);
}

// Rounds down, so -1 microsecond gives -1 and not 0.
std::int64_t DateTime::millisecondsSinceEpoch() const {
    return floorDiv(instantMicros(), 1000);
}

DateTime DateTime::toUtc() const {
    return _utc ? *this : DateTime(instantMicros(), true);
}

DateTime DateTime::toLocal() const {
    return _utc ? fromInstantMicros(_micros, false) : *this;
}

QDateTime DateTime::toQDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), _utc ? Qt::UTC : Qt::LocalTime);
}

// Adds elapsed time, not wall time: a local value passes through its instant, so 24 hours added
// across a daylight saving change land on a different hour.
DateTime DateTime::addMicros(std::int64_t micros) const {
    if (_utc) return DateTime(_micros + micros, true);
    return fromInstantMicros(instantMicros() + micros, false);
}

namespace {
Civil civilOf(std::int64_t micros) {
    return civilFromDays(floorDiv(micros, kMicrosPerDay));
}
// Runs from 0 to 86399999999, also before 1970, so the divisions in the getters below need no
// rounding care.
std::int64_t timeOfDay(std::int64_t micros) {
    return micros - floorDiv(micros, kMicrosPerDay) * kMicrosPerDay;
}
}  // namespace

int DateTime::year() const {
    return int(civilOf(_micros).y);
}
int DateTime::month() const {
    return int(civilOf(_micros).m);
}
int DateTime::day() const {
    return int(civilOf(_micros).d);
}
int DateTime::hour() const {
    return int(timeOfDay(_micros) / (3600 * kMicrosPerSecond));
}
int DateTime::minute() const {
    return int(timeOfDay(_micros) / (60 * kMicrosPerSecond) % 60);
}
int DateTime::second() const {
    return int(timeOfDay(_micros) / kMicrosPerSecond % 60);
}
int DateTime::millisecond() const {
    return int(timeOfDay(_micros) / 1000 % 1000);
}
// The part below the millisecond: a fraction of .123456 has millisecond 123 and microsecond 456.
int DateTime::microsecond() const {
    return int(timeOfDay(_micros) % 1000);
}
// Monday is 1 and Sunday 7. Day 0 gives (0 + 7 + 3) % 7 + 1 = 4; the added 7 offsets a negative
// remainder, so day -1 gives 9 % 7 + 1 = 3, a Wednesday.
int DateTime::weekday() const {
    const std::int64_t days = floorDiv(_micros, kMicrosPerDay);
    // 1970-01-01 was a Thursday (4).
    return int(((days % 7) + 7 + 3) % 7) + 1;
}

// Compares instants, so a UTC and a local value for the same moment give 0 although their fields
// may differ.
int DateTime::compareTo(const DateTime& o) const {
    const std::int64_t a = instantMicros();
    const std::int64_t b = o.instantMicros();
    return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace kelvaro
