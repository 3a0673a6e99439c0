#include "business_logic/services/helpers/version_comparison.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <cstdint>

namespace kelvaro {

VersionFormatError::VersionFormatError(const QString& version)
    : std::invalid_argument("Invalid version number: " + version.toStdString()) {}

namespace {

// Major, minor and patch (missing ones are 0), each compared as a whole number: a weighted
// sum would let a large minor reach the next major ("1.100.0" against "2.0.0").
std::array<std::int64_t, 3> components(const QString& version) {
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]{1,12}$"));
    const QStringList pieces = version.split(QLatin1Char('.'));
    std::array<std::int64_t, 3> numbers{0, 0, 0};
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (!decimal.match(pieces[i]).hasMatch()) throw VersionFormatError(version);
        if (i < 3) numbers[std::size_t(i)] = pieces[i].toLongLong();
    }
    return numbers;
}

}  // namespace

bool isVersionLowerThan(const QString& a, const QString& b) {
    return components(a) < components(b);
}

bool isVersionGreaterOrEqual(const QString& a, const QString& b) {
    return components(a) >= components(b);
}

bool isVersionLowerOrEqual(const QString& a, const QString& b) {
    return components(a) <= components(b);
}

bool isVersionBetweenVersions(const QString& lower, const QString& upper, const QString& version) {
    return isVersionGreaterOrEqual(version, lower) && isVersionLowerOrEqual(version, upper);
}

QString removeSuffixFromVersion(const QString& version) {
    // Three runs of ASCII digits joined by dots, from the start; read at every start-up, where a
    // regular expression would cost more to compile than the whole scan.
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    qsizetype end = 0;
    for (int number = 0; number < 3; ++number) {
        if (number > 0) {
            if (end >= version.size() || version[end] != QLatin1Char('.')) return {};
            ++end;
        }
        const qsizetype start = end;
        while (end < version.size() && isDigit(version[end])) ++end;
        if (end == start) return {};
    }
    return version.left(end);
}

}  // namespace kelvaro
