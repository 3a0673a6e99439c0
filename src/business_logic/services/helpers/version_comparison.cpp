#include "business_logic/services/helpers/version_comparison.h"

#include <QStringView>

#include <array>

namespace kelvaro {

VersionFormatError::VersionFormatError(const QString& version)
    : std::invalid_argument("Invalid version number: " + version.toStdString()) {}

namespace {

// A piece read as a whole number of any size: its sign and its digits without leading zeros
// (none for zero). A build stamp after the patch number may run to fourteen digits and more.
struct Piece {
    bool negative = false;
    QStringView digits;
};

Piece readPiece(QStringView piece, const QString& version) {
    qsizetype start = 0;
    bool negative = false;
    if (!piece.isEmpty() && (piece[0] == QLatin1Char('+') || piece[0] == QLatin1Char('-'))) {
        negative = piece[0] == QLatin1Char('-');
        start = 1;
    }
    if (start == piece.size()) throw VersionFormatError(version);
    for (qsizetype i = start; i < piece.size(); ++i)
        if (piece[i] < QLatin1Char('0') || piece[i] > QLatin1Char('9')) throw VersionFormatError(version);
    while (start < piece.size() && piece[start] == QLatin1Char('0')) ++start;
    const QStringView digits = piece.mid(start);
    return {negative && !digits.isEmpty(), digits};
}

int compare(const Piece& a, const Piece& b) {
    if (a.negative != b.negative) return a.negative ? -1 : 1;
    int magnitude = 0;
    if (a.digits.size() != b.digits.size())
        magnitude = a.digits.size() < b.digits.size() ? -1 : 1;
    else
        magnitude = a.digits.compare(b.digits);  // digits of one length compare as numbers
    return a.negative ? -magnitude : magnitude;
}

// Major, minor and patch (missing ones are 0); every further piece must be a number too.
std::array<Piece, 3> components(const QString& version) {
    std::array<Piece, 3> numbers{};
    qsizetype i = 0;
    for (const QStringView piece : QStringView(version).split(QLatin1Char('.'))) {
        const Piece read = readPiece(piece, version);
        if (i < 3) numbers[std::size_t(i)] = read;
        ++i;
    }
    return numbers;
}

// Negative, zero or positive as a is below, equal to or above b: major, minor and patch each
// compared as a whole number in turn, since a weighted sum would let a large minor reach the
// next major ("1.100.0" against "2.0.0").
int compareVersions(const QString& a, const QString& b) {
    const auto x = components(a);
    const auto y = components(b);
    for (std::size_t i = 0; i < x.size(); ++i)
        if (const int c = compare(x[i], y[i])) return c;
    return 0;
}

}  // namespace

bool isVersionLowerThan(const QString& a, const QString& b) {
    return compareVersions(a, b) < 0;
}

bool isVersionGreaterOrEqual(const QString& a, const QString& b) {
    return compareVersions(a, b) >= 0;
}

bool isVersionLowerOrEqual(const QString& a, const QString& b) {
    return compareVersions(a, b) <= 0;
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
