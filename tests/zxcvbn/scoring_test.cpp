// Guess estimates of single matches and the covering search.

#include "zxcvbn/scoring.h"
#include "zxcvbn/matching.h"
#include "zxcvbn/text_rules.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelvaro::zxcvbn {
namespace {

// The matches are not const because the search stores its estimates in them. The returned sequence
// holds matches by value, so it outlives this local vector.
MatchSequence cover(const QString& password) {
    std::vector<PasswordMatch> matches = omnimatch(password);
    return most_guessable_match_sequence(password, matches);
}

TEST(CoveringSearch, GivesTheDocumentedEstimates) {
    // The user's words stay set from one call to the next, so they are cleared here. Otherwise
    // words left by an earlier call could change the estimates.
    set_user_input_dictionary({});
    struct Case {
        QString password;
        // The total for l parts is l! × the product of their guesses + 10000^(l - 1), so a single
        // match costs its guesses + 1. "password" gives 2 + 1 = 3, and its capital doubles the
        // guesses: 2 × 2 + 1 = 5.
        double g;
        Pattern pattern;  // of the single match covering it
    } cases[] = {
        {QStringLiteral("§"), 12, Pattern::bruteforce},      // max(10, 11) + 1
        {QStringLiteral("§§"), 25, Pattern::repeat},         // 12 × 2 + 1
        {QStringLiteral("jklmno"), 157, Pattern::sequence},  // 26 × 6 + 1
        {QStringLiteral("zyxwvu"), 49, Pattern::sequence},   // 4 × 2 × 6 + 1
        {QStringLiteral("sdfg"), 229, Pattern::spatial},     // AZERTY walk, keypad statistics
        {QStringLiteral("password"), 3, Pattern::dictionary}, {QStringLiteral("Password"), 5, Pattern::dictionary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        const MatchSequence result = cover(c.password);
        EXPECT_DOUBLE_EQ(result.g, c.g);
        EXPECT_EQ(result.guesses, std::int64_t(c.g));
        ASSERT_EQ(result.sequence.size(), 1u);
        EXPECT_EQ(result.sequence[0].pattern, c.pattern);
    }
}

TEST(CoveringSearch, EmptyPasswordCostsOneGuessWithNoSequence) {
    std::vector<PasswordMatch> none;
    // With no characters there is nothing to cover. A total of 1 keeps the logarithm at 0.
    const MatchSequence result = most_guessable_match_sequence(QString(), none);
    EXPECT_EQ(result.g, 1);
    EXPECT_EQ(result.guesses, 1);
    EXPECT_EQ(result.guesses_log10, 0);
    EXPECT_TRUE(result.sequence.empty());
}

TEST(CoveringSearch, OneMatchBelowTenThousandBeatsTwoCheapParts) {
    const QString password = QStringLiteral("abcdefgh");
    // Builds a dictionary match over positions i to j, both inclusive. The token is all lower
    // case, so there are no variations and the rank alone gives the guesses, before any minimum.
    const auto word = [&](int i, int j, int rank) {
        PasswordMatch match;
        match.pattern = Pattern::dictionary;
        match.i = i;
        match.j = j;
        match.token = password.mid(i, j - i + 1);
        match.rank = rank;
        return match;
    };
    // Two parts cost 2 × 50 × 50 + 10^4 (50: the minimum of a part of the password).
    std::vector<PasswordMatch> matches{word(0, 3, 1), word(4, 7, 1), word(0, 7, 9000)};
    MatchSequence result = most_guessable_match_sequence(password, matches);
    ASSERT_EQ(result.sequence.size(), 1u);
    // The two parts come to 5000 + 10000 = 15000, while the single word costs 9000 + 1.
    EXPECT_DOUBLE_EQ(result.g, 9001);
    // The search leaves its estimates in the caller's matches: rank 1 was raised to the minimum of
    // 50.
    EXPECT_DOUBLE_EQ(*matches[0].guesses, 50);

    // New matches are built because an estimate, once stored, is not computed again. The single
    // word now costs 20001 and loses to 15000.
    matches = {word(0, 3, 1), word(4, 7, 1), word(0, 7, 20000)};
    result = most_guessable_match_sequence(password, matches);
    ASSERT_EQ(result.sequence.size(), 2u);
    EXPECT_DOUBLE_EQ(result.g, 2 * 50 * 50 + 1e4);
}

TEST(CoveringSearch, GapsAreFilledWithBruteforceStretches) {
    set_user_input_dictionary({});
    const MatchSequence result = cover(QStringLiteral("Kq§password§Wz"));
    ASSERT_EQ(result.sequence.size(), 3u);
    EXPECT_EQ(result.sequence[0].pattern, Pattern::bruteforce);
    // The three characters come back as one stretch, not as three parts, since each further part
    // raises the factorial and the power of 10000.
    EXPECT_EQ(result.sequence[0].token, QStringLiteral("Kq§"));
    EXPECT_EQ(result.sequence[1].token, QStringLiteral("password"));
    EXPECT_EQ(result.sequence[2].token, QStringLiteral("§Wz"));
    // Matches cover the password from its first to its last position.
    EXPECT_EQ(result.sequence[0].i, 0);
    EXPECT_EQ(result.sequence[2].j, 13);
}

TEST(CoveringSearch, AnUnmatchableLongPasswordSaturatesInsteadOfFailing) {
    QString password;
    // 37 and 5000 share no factor, so the 400 characters are all different and there is no repeat.
    // Neighbours lie 37 apart, too far for a sequence.
    for (int k = 0; k < 400; ++k) password.append(QChar(0x4E00 + (k * 37) % 5000));  // no pattern
    const MatchSequence result = cover(password);
    // At 10 guesses for each character the total passes the range of a double, about 1.8 × 10^308,
    // and becomes infinite. The integer then stops at its maximum.
    EXPECT_EQ(result.guesses, std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(std::isinf(result.guesses_log10));
    EXPECT_FALSE(result.sequence.empty());
}

// The token is as long as the password used with it, so it counts as the whole password and no
// minimum for parts applies.
PasswordMatch dateMatch(int year, const QString& separator) {
    PasswordMatch match;
    match.pattern = Pattern::date;
    match.token = QStringLiteral("xxxxxxxx");
    match.year = year;
    match.separator = separator;
    return match;
}

TEST(EstimateGuesses, DatesCountYearsFromTheReferenceYear) {
    const QString password = QStringLiteral("xxxxxxxx");
    struct Case {
        // The distance to the reference year counts in both directions and is at least 20: 5 years
        // back and 3 years ahead both give 20, while 30 back gives 30. A separator multiplies the
        // guesses by 4.
        int year;
        QString separator;
        double guesses;
    } cases[] = {
        {REFERENCE_YEAR() - 5, QString(), 20 * 365},  // within 20 years
        {REFERENCE_YEAR() + 3, QStringLiteral("/"), 20 * 365 * 4},
        {REFERENCE_YEAR() - 30, QString(), 30 * 365},
    };
    for (const Case& c : cases) {
        PasswordMatch match = dateMatch(c.year, c.separator);
        EXPECT_DOUBLE_EQ(estimate_guesses(match, password), c.guesses) << c.year;
        EXPECT_DOUBLE_EQ(*match.guesses_log10, std::log(c.guesses) / std::log(10.0));
    }
}

TEST(EstimateGuesses, IsComputedOnceAndKeptInTheMatch) {
    PasswordMatch match = dateMatch(REFERENCE_YEAR(), QString());
    // Computed anew, this date would give 20 × 365 = 7300. The 42 that comes back shows that a
    // stored estimate wins, so a changed match needs its guesses cleared.
    match.guesses = 42;
    EXPECT_EQ(estimate_guesses(match, QStringLiteral("xxxxxxxx")), 42);
}

TEST(EstimateGuesses, PartsOfThePasswordHaveMinimumEstimates) {
    PasswordMatch year;
    year.pattern = Pattern::regex;
    year.regex_name = QStringLiteral("recent_year");
    // The distance to the reference year is 0 here, so the floor of 20 years is the whole
    // estimate.
    year.token = QString::number(REFERENCE_YEAR());
    EXPECT_EQ(estimate_guesses(year, year.token), 20);  // the whole password: no minimum
    PasswordMatch single;
    single.pattern = Pattern::sequence;
    single.token = QStringLiteral("a");
    single.ascending = true;
    // The token is shorter than the password, so its estimate of 4 × 1 is raised to 10, the
    // minimum for one character. Longer parts have a minimum of 50.
    EXPECT_EQ(estimate_guesses(single, QStringLiteral("ab")), 10);
}

TEST(EstimateGuesses, SpatialWalksUseTheirGraphStatistics) {
    PasswordMatch walk;
    walk.pattern = Pattern::spatial;
    walk.token = QStringLiteral("sdfg");
    walk.turns = 1;
    walk.graph = QStringLiteral("qwerty");
    // With one turn, each walk length from 2 to 4 adds starting positions × average degree. On a
    // keyboard that is 94 × 432 / 94 = 432, three times over; keypad statistics give 15 × 76 / 15
    // = 76.
    EXPECT_DOUBLE_EQ(spatial_guesses(walk), 3 * 432.0);
    walk.graph = QStringLiteral("azertyPC");
    EXPECT_DOUBLE_EQ(spatial_guesses(walk), 3 * 76.0);
    // Shifted keys: all shifted doubles, otherwise the sum of C(L, i) up to min(S, U).
    walk.graph = QStringLiteral("qwerty");
    walk.shifted_count = 4;
    EXPECT_DOUBLE_EQ(spatial_guesses(walk), 2 * 3 * 432.0);
    walk.shifted_count = 1;
    // One of four keys is shifted, so the sum ends at min(1, 3) = 1 and is C(4, 1) = 4. The
    // function is called directly, so no stored estimate hides the changed fields.
    EXPECT_DOUBLE_EQ(spatial_guesses(walk), 4 * 3 * 432.0);
}

TEST(EstimateGuesses, UppercaseAndL33tVariations) {
    struct Case {
        QString token;
        double variations;
    } cases[] = {
        {QStringLiteral("password"), 1}, {QStringLiteral("Password"), 2}, {QStringLiteral("passworD"), 2},
        {QStringLiteral("PASSWORD"), 2}, {QStringLiteral("é1"), 1},       {QStringLiteral("PaSsword"), 8 + 28},
    };
    for (const Case& c : cases) {
        PasswordMatch match;
        match.token = c.token;
        // "PaSsword" has two capitals and six small letters, so it gives C(8, 1) + C(8, 2) = 36.
        // One capital at either end, or capitals throughout, only doubles.
        EXPECT_DOUBLE_EQ(uppercase_variations(match), c.variations) << c.token.toStdString();
    }
    PasswordMatch l33t;
    l33t.l33t = true;
    l33t.token = QStringLiteral("p4ssw0rd");
    l33t.sub = {{u'4', u'a'}, {u'0', u'o'}};
    EXPECT_EQ(l33t_variations(l33t), 4);  // each substitute alone: × 2
    l33t.token = QStringLiteral("4a4");
    l33t.sub = {{u'4', u'a'}};
    EXPECT_EQ(l33t_variations(l33t), 3);  // S = 2, U = 1: C(3, 1)
}

// The capitalisation rules are tested by hand over code units: each agrees with its expression.
TEST(Scoring, TokenPatternsAgreeWithTheirExpressions) {
    // The tokens include the empty one, one with a line break, some without letters and some with
    // letters outside ASCII, where a hand-written test and an expression can easily differ.
    const QString tokens[] = {"",        "a",    "A",
                              "Ab",      "aB",   "AB",
                              "ab",      "Abc1", "1A",
                              "12",      "A1B",  "\u00C9t\u00E9",
                              "\u00E9A", "A\nb", "\u00C9T\u00C9",
                              "-_!"};
    for (const TokenPattern& pattern : {START_UPPER, END_UPPER, ALL_UPPER, ALL_LOWER}) {
        const QRegularExpression expression(QString::fromLatin1(pattern.source));
        for (const QString& token : tokens)
            EXPECT_EQ(pattern.matches(token), expression.match(token).hasMatch())
                << pattern.source << " on " << token.toStdString();
    }
    const QRegularExpression shifted(QString::fromLatin1(SHIFTED_RX.source));
    // Goes through all code units below 0x300, so accented Latin letters are compared as well as
    // ASCII.
    for (char16_t c = 0; c < 0x300; ++c)
        EXPECT_EQ(SHIFTED_RX.matches(c), shifted.match(QString(QChar(c))).hasMatch()) << int(c);
}

TEST(Scoring, HelpersFollowRealArithmetic) {
    EXPECT_EQ(nCk(5, 6), 0);
    EXPECT_EQ(nCk(5, 0), 1);
    EXPECT_EQ(nCk(10, 3), 120);
    // A half is rounded up; rounding to the even neighbour would give 2.
    EXPECT_EQ(roundGuesses(2.5), 3);
    // The argument is 2^63, one more than the largest 64-bit signed integer, so it must be capped
    // before the conversion.
    EXPECT_EQ(roundGuesses(9223372036854775808.0), std::numeric_limits<std::int64_t>::max());
    EXPECT_DOUBLE_EQ(KEYBOARD_STARTING_POSITIONS(), 94);
    EXPECT_DOUBLE_EQ(KEYBOARD_AVERAGE_DEGREE(), 432.0 / 94);
    EXPECT_DOUBLE_EQ(KEYPAD_STARTING_POSITIONS(), 15);
    EXPECT_DOUBLE_EQ(KEYPAD_AVERAGE_DEGREE(), 76.0 / 15);
}

}  // namespace
}  // namespace kelvaro::zxcvbn
