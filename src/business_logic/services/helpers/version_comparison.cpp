#include "business_logic/services/helpers/version_comparison.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstdint>

namespace kelvaro {

VersionFormatError::VersionFormatError(const QString& version)
    : std::invalid_argument("Invalid version number: " + version.toStdString()) {}

namespace {

std::int64_t extendedNumber(const QString& version) {
    static const std::int64_t weights[] = {100000, 1000, 1};
    const QStringList pieces = version.split(QLatin1Char('.'));
    std::int64_t number = 0;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]{1,12}$"));
        if (!decimal.match(pieces[i]).hasMatch()) throw VersionFormatError(version);
        if (i < 3) number += pieces[i].toLongLong() * weights[i];
    }
    return number;
}

}  // namespace

bool isVersionLowerThan(const QString& a, const QString& b) {
    return extendedNumber(a) < extendedNumber(b);
}

bool isVersionGreaterOrEqual(const QString& a, const QString& b) {
    return extendedNumber(a) >= extendedNumber(b);
}

bool isVersionLowerOrEqual(const QString& a, const QString& b) {
    return extendedNumber(a) <= extendedNumber(b);
}

bool isVersionBetweenVersions(const QString& lower, const QString& upper, const QString& version) {
    return isVersionGreaterOrEqual(version, lower) && isVersionLowerOrEqual(version, upper);
}

QString removeSuffixFromVersion(const QString& version) {
    static const QRegularExpression prefix(QStringLiteral("^\\d+\\.\\d+\\.\\d+"));
    const auto match = prefix.match(version);
    return match.hasMatch() ? match.captured(0) : QString();
}

}  // namespace kelvaro
