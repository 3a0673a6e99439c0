/*
 * Checks how dotted version texts are ordered, range-tested, rejected and shortened. Each pair in
 * the main table runs through the three comparison functions, whose expected answers derive from
 * two columns, so they cannot disagree with one another. Malformed texts must raise
 * VersionFormatError from the comparisons, whereas removeSuffixFromVersion answers them with an
 * empty text.
 */
#include "business_logic/services/helpers/version_comparison.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

TEST(VersionComparisonTest, ComponentsCompareAsWholeNumbersInTurn) {
    // Packing the pieces into one number would break the first rows: with a factor of 100, 1.100.0
    // gives 1*10000 + 100*100 = 20000, the same as 2.0.0.
    const struct {
        const char* a;
        const char* b;
        bool lower;  // a < b
        // When neither lower nor equal is set, a is the greater version, as with 1.10.0 against
        // 1.9.0.
        bool equal;
    } cases[] = {
        {"1.100.0", "2.0.0", true, false},  // a large minor never reaches the next major
        {"1.2.1000", "1.3.0", true, false},
        {"1.0.1000", "1.1.0", true, false},
        {"3.2", "3.2.0", false, true},
        {"3", "3.0.0", false, true},
        {"3.2.0.9", "3.2.0", false, true},  // pieces after the third are ignored
        {"1.2.3", "1.2.4", true, false},
        {"1.2.10", "1.3.0", true, false},
        {"1.10.0", "1.9.0", false, false},
        {"2.0.0", "1.99.999", false, false},
        {"999999999999.0.0", "1.0.0", false, false},
        // Pieces of any length: a build stamp, and numbers past 64 bits.
        {"3.2.1.20241218120000", "3.2.1", false, true},
        {"3.2.20241218120000", "3.2.20241218120001", true, false},
        {"99999999999999999999.0.0", "100000000000000000000.0.0", true, false},
        {"1.0.100000000000000000000", "1.1.0", true, false},
        {"007.01.0", "7.1", false, true},  // leading zeros and a sign read as numbers do
        {"+7.0.0", "7.0.0", false, true},
        {"-0.0.0", "0.0.0", false, true},
        {"-10.0.0", "-9.0.0", true, false},
        {"-1.0.0", "0.0.1", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isVersionLowerThan(c.a, c.b), c.lower) << c.a << " vs " << c.b;
        // Greater-or-equal is the exact opposite of lower, so equal pairs such as "3.2" and
        // "3.2.0" must give true here.
        EXPECT_EQ(isVersionGreaterOrEqual(c.a, c.b), !c.lower) << c.a << " vs " << c.b;
        EXPECT_EQ(isVersionLowerOrEqual(c.a, c.b), c.lower || c.equal) << c.a << " vs " << c.b;
    }
}

TEST(VersionComparisonTest, APieceThatIsNotANumberIsAFormatError) {
    // The fourth piece takes no part in the ordering but must still be a number, hence
    // "3.2.1.2024x". Empty pieces, a lone sign, inner spaces and non-ASCII digits are refused too.
    for (const char* bad : {"3.2.1+build.7", "3.2.1-beta", "v3.2.1", "3..1", "", "3.2.", "x", "3.2.1.2024x", "3.+.1",
                            "3. 2.1", "3.٣.1"}) {
        // The bad text takes a different argument position in each call, so both sides of a
        // comparison and the tested version of a range are covered.
        EXPECT_THROW(isVersionLowerThan(bad, "1.0.0"), VersionFormatError) << bad;
        EXPECT_THROW(isVersionGreaterOrEqual("1.0.0", bad), VersionFormatError) << bad;
        EXPECT_THROW(isVersionBetweenVersions("1.0.0", "9.0.0", bad), VersionFormatError) << bad;
    }
}

TEST(VersionComparisonTest, BetweenIncludesBothBounds) {
    const struct {
        const char* version;
        bool between;
    } cases[] = {{"1.2.0", true}, {"1.5.3", true}, {"2.0.0", true}, {"1.1.999", false}, {"2.0.1", false}};
    // The bounds come first and the tested version last; swapping them would still compile.
    for (const auto& c : cases)
        EXPECT_EQ(isVersionBetweenVersions("1.2.0", "2.0.0", c.version), c.between) << c.version;
}

TEST(VersionComparisonTest, RemoveSuffixKeepsTheFirstThreeNumbers) {
    const struct {
        const char* version;
        const char* expected;
    } cases[] = {
        {"3.2.1+build.7", "3.2.1"},
        {"3.2.1-beta.2", "3.2.1"},
        {"3.2.1", "3.2.1"},
        {"10.20.30.40", "10.20.30"},
        {"3.2", ""},
        {"v3.2.1", ""},
        {"", ""},
    };
    // Three numbers are needed right from the start of the text: "3.2" has too few and "v3.2.1"
    // starts with a letter, so both give an empty text instead of an exception.
    for (const auto& c : cases) EXPECT_EQ(removeSuffixFromVersion(c.version).toStdString(), c.expected) << c.version;
    // The running version with its suffix removed is what the update check compares.
    EXPECT_TRUE(isVersionLowerThan(removeSuffixFromVersion("3.2.1+build.7"), "3.3.0"));
}

}  // namespace
}  // namespace kelvaro
