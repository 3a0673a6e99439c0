#pragma once
// The program's own date-time: microseconds plus a UTC flag.
//
// A local date-time stores its wall-clock digits (what it reads and writes) and is
// turned into an instant through the system time zone only when needed, so reading
// and writing round-trip exactly. Texts written carry milliseconds always, three more
// digits when the microseconds are not zero, and "Z" for UTC.

#include <QDateTime>
#include <QString>

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvaro {

class DateTime {
public:
    DateTime() = default;  // 1970-01-01 00:00:00.000, local

    // From wall-clock components (normalised like a calendar: month 13 is January next year).
    static DateTime local(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                          int millisecond = 0, int microsecond = 0);
    static DateTime utc(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                        int millisecond = 0, int microsecond = 0);
    // From microseconds since the epoch read as wall-clock digits.
    static DateTime fromWallMicros(std::int64_t micros, bool isUtc);
    // From an instant (microseconds since the Unix epoch), shown in UTC or local time.
    static DateTime fromInstantMicros(std::int64_t instant, bool isUtc);
    static DateTime fromQDateTime(const QDateTime& dt);

    // The current local time, with microseconds.
    static DateTime now();

    // ISO 8601 reading: date ("yyyy-MM-dd" or "yyyyMMdd", year with optional sign and 4-6
    // digits); "T" or a space; hours with optional minutes and seconds; a fraction of which
    // the first six digits count; an optional "Z", ±hh, ±hhmm or ±hh:mm, any of which
    // makes the result UTC. Years 0001 to 9999 (also after the offset is applied), every
    // field within its range (no month 13, no 30 February, no hour 24), offsets within
    // ±18:00; anything else fails.
    static std::optional<DateTime> tryParse(std::string_view text);
    static std::optional<DateTime> tryParse(const QString& text);
    // Throws JsonFormatError(key, "an ISO 8601 date") on failure.
    static DateTime parse(std::string_view text, std::string_view key = "<date>");

    // Throws JsonFormatError for a year outside 0001 to 9999, which the reader would refuse.
    std::string toIsoString() const;
    QString toIso() const { return QString::fromStdString(toIsoString()); }

    bool isUtc() const { return _utc; }
    std::int64_t wallMicros() const { return _micros; }
    std::int64_t instantMicros() const;
    std::int64_t millisecondsSinceEpoch() const;

    DateTime toUtc() const;
    DateTime toLocal() const;
    QDateTime toQDateTime() const;

    DateTime addMicros(std::int64_t micros) const;
    DateTime addSeconds(std::int64_t seconds) const { return addMicros(seconds * 1'000'000); }
    DateTime addDays(std::int64_t days) const { return addMicros(days * 86'400'000'000LL); }
    // Microseconds from other to this (this - other), through instants.
    std::int64_t microsSince(const DateTime& other) const { return instantMicros() - other.instantMicros(); }

    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    int millisecond() const;
    int microsecond() const;
    int weekday() const;  // 1 = Monday .. 7 = Sunday

    // Equality is that of the digits and the flag: a local and a UTC time with the same
    // digits are not equal.
    bool operator==(const DateTime& o) const = default;
    // Ordering compares instants.
    int compareTo(const DateTime& o) const;
    bool isBefore(const DateTime& o) const { return compareTo(o) < 0; }
    bool isAfter(const DateTime& o) const { return compareTo(o) > 0; }

    std::size_t hash() const { return std::hash<std::int64_t>{}(_micros) ^ (_utc ? 0x9e37u : 0u); }

private:
    DateTime(std::int64_t micros, bool utc) : _micros(micros), _utc(utc) {}
    std::int64_t _micros = 0;  // wall-clock digits as microseconds since 1970-01-01T00:00
    bool _utc = false;
};

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::DateTime> {
    std::size_t operator()(const kelvaro::DateTime& d) const noexcept { return d.hash(); }
};
