#pragma once
// Comparison of version numbers such as "3.2.1" for update checks and emergency messages.
// Major, minor and patch compare in turn as whole numbers of any size (a missing one is 0);
// further pieces must be numbers too and are otherwise ignored.

#include <QString>

#include <stdexcept>

namespace kelvaro {

// A piece of a version that is not a decimal number.
class VersionFormatError : public std::invalid_argument {
public:
    explicit VersionFormatError(const QString& version);
};

// Each throws VersionFormatError when a piece of either version is not a number.
bool isVersionLowerThan(const QString& a, const QString& b);
bool isVersionGreaterOrEqual(const QString& a, const QString& b);
bool isVersionLowerOrEqual(const QString& a, const QString& b);
// lower <= version <= upper.
bool isVersionBetweenVersions(const QString& lower, const QString& upper, const QString& version);

// "major.minor.patch" at the start of the text, without any suffix such as a build tag;
// "" when the text does not start that way.
QString removeSuffixFromVersion(const QString& version);

}  // namespace kelvaro
