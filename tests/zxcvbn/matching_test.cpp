// The matchers, on the cases that pin their semantics.

#include "zxcvbn/matching.h"
#include "zxcvbn/scoring.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace kelvaro::zxcvbn {
namespace {

// A word's rank is its place in its list, counted from 1, so the order of the literals matters: in
// {"motherboard", "mother"} the first word has rank 1.
RankedDictionaries dictionaries(std::initializer_list<std::pair<QString, QStringList>> lists) {
    RankedDictionaries result;
    for (const auto& [name, words] : lists) result.set(name, build_ranked_dict(words));
    return result;
}

TEST(SequenceMatch, FindsRunsOfEvenSteps) {
    const auto matches = sequence_match(QStringLiteral("abcdb975zy"));
    // From "a" to "d" the step is 1. From "d" to "b" it is -2, but that run has only two
    // characters and is not reported. "975" falls by 2 over three characters, and "zy" is long
    // enough at two because its step is 1. The count is asserted first because the loop indexes
    // three matches.
    ASSERT_EQ(matches.size(), 3u);
    struct Expected {
        int i, j;
        const char* token;
        const char* name;
        bool ascending;
    } expected[] = {{0, 3, "abcd", "lower", true}, {5, 7, "975", "digits", false}, {8, 9, "zy", "lower", false}};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(matches[k].i, expected[k].i);
        EXPECT_EQ(matches[k].j, expected[k].j);
        EXPECT_EQ(matches[k].token, QLatin1String(expected[k].token));
        EXPECT_EQ(matches[k].sequence_name, QLatin1String(expected[k].name));
        EXPECT_EQ(matches[k].ascending, expected[k].ascending);
    }
    EXPECT_EQ(sequence_match(QStringLiteral("ACEG"))[0].sequence_space, 26);  // step 2, "upper"
    EXPECT_EQ(sequence_match(QStringLiteral("αβγ"))[0].sequence_name, QStringLiteral("unicode"));
    EXPECT_TRUE(sequence_match(QStringLiteral("a")).empty());
    EXPECT_TRUE(sequence_match(QStringLiteral("ae")).empty());  // a step of 4 needs three characters
    EXPECT_EQ(sequence_match(QStringLiteral("aei")).size(), 1u);
    EXPECT_TRUE(sequence_match(QStringLiteral("agm")).empty());  // a step of 6 is too wide
}

TEST(RepeatMatch, TakesTheShortestBlockOfTheLongestRepeat) {
    // The leading "aa" is a repeat too, but "aab" twice covers all six characters and so wins.
    auto matches = repeat_match(QStringLiteral("aabaab"));
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].i, 0);
    EXPECT_EQ(matches[0].j, 5);
    EXPECT_EQ(matches[0].base_token, QStringLiteral("aab"));
    EXPECT_EQ(matches[0].repeat_count, 2);

    // A block of "aa" could cover only four of the five characters, while the block "a" covers
    // them all, so the shorter block also gives the longer repeat here.
    matches = repeat_match(QStringLiteral("aaaaa"));
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].base_token, QStringLiteral("a"));
    EXPECT_EQ(matches[0].repeat_count, 5);

    // The greedy block "abab" holds "ab" twice: the base is the shortest period.
    matches = repeat_match(QStringLiteral("xabababab"));
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].i, 1);
    EXPECT_EQ(matches[0].base_token, QStringLiteral("ab"));
    EXPECT_EQ(matches[0].repeat_count, 4);
    // The base is estimated as a password of its own, and the match carries both that estimate and
    // the matches that make it up.
    EXPECT_GT(matches[0].base_guesses, 0);
    EXPECT_FALSE(matches[0].base_matches.empty());
}

TEST(RepeatMatch, ScansOnAfterEachRepeatAndNeverAcrossLineBreaks) {
    auto matches = repeat_match(QStringLiteral("aa-bcbc"));
    // The first repeat is "aa" at 0 to 1. The scan then goes on behind it, passes "-" and finds
    // "bcbc" at 3.
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[1].i, 3);
    EXPECT_EQ(matches[1].base_token, QStringLiteral("bc"));
    // "a\n" stands here twice in a row and would be a repeat of two if a block could hold a line
    // break.
    matches = repeat_match(QStringLiteral("a\na\n"));
    EXPECT_TRUE(matches.empty());
}

TEST(SpatialMatch, WalksCountTurnsAndShiftedKeys) {
    const auto* qwerty = graphNamed(QStringLiteral("qwerty"));
    // With a single graph in the list, the match count is that of one layout. The default list
    // would add the walks that other layouts see in the same keys.
    const std::vector<NamedGraph> onlyQwerty{{QStringLiteral("qwerty"), *qwerty}};
    auto matches = spatial_match(QStringLiteral("qwerty"), onlyQwerty);
    ASSERT_EQ(matches.size(), 1u);
    // The first direction already counts as a turn, so a walk that runs straight to the right has
    // one turn, not none.
    EXPECT_EQ(matches[0].turns, 1);
    EXPECT_EQ(matches[0].shifted_count, 0);
    matches = spatial_match(QStringLiteral("Qwerty"), onlyQwerty);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].turns, 1);
    EXPECT_EQ(matches[0].shifted_count, 1);
    matches = spatial_match(QStringLiteral("qwedcv"), onlyQwerty);  // right, down ×2, right
    ASSERT_EQ(matches.size(), 1u);
    // q-w-e goes right, e-d-c goes down and c-v goes right again. Five moves in three straight
    // stretches make three turns.
    EXPECT_EQ(matches[0].turns, 3);

    EXPECT_TRUE(spatial_match(QStringLiteral("qw")).empty());  // two keys are no walk
    // The "§" cuts the walk into two pairs of keys, and each pair is too short by itself.
    EXPECT_TRUE(spatial_match(QStringLiteral("qw§qw")).empty());
    // "sdfg" walks the AZERTY graphs and qwerty alike; dvorak only has "dfg".
    QStringList graphs;
    // Only walks over all four keys are collected, as a graph may also match a part. The graph
    // names are compared in order, so the order of matches with equal spans is pinned as well.
    for (const auto& match : spatial_match(QStringLiteral("sdfg")))
        if (match.i == 0 && match.j == 3) graphs.append(match.graph);
    EXPECT_EQ(graphs, QStringList({"azertyMac", "azertyPC", "qwerty"}));
}

TEST(L33tMatch, FindsSubstitutedWords) {
    auto matches = l33t_match(QStringLiteral("p4$$w0rd"));
    // The word is searched for rather than indexed, since other dictionaries and shorter words
    // inside the password may give matches of their own.
    auto found = std::find_if(matches.begin(), matches.end(), [](const PasswordMatch& m) {
        return m.matched_word == u"password" && m.dictionary_name == u"passwords";
    });
    ASSERT_NE(found, matches.end());
    EXPECT_TRUE(found->l33t);
    EXPECT_EQ(found->i, 0);
    EXPECT_EQ(found->j, 7);
    EXPECT_EQ(found->token, QStringLiteral("p4$$w0rd"));
    // The pairs follow the order of the letters a, o, s and not that of the password, where "$"
    // comes before "0". A substitute typed twice, like "$", is listed once.
    EXPECT_EQ(found->sub_display, QStringLiteral("4 -> a, 0 -> o, $ -> s"));
    EXPECT_TRUE(l33t_match(QStringLiteral("4")).empty());
    // Words found without any substitution are left to the plain dictionary matcher.
    EXPECT_TRUE(l33t_match(QStringLiteral("cat4"), dictionaries({{"d", {"cat"}}})).empty());
}

TEST(L33tMatch, SubstitutionsChooseOneLetterPerCharacter) {
    // "1" stands for "i" or "l": each choice is one substitution, and both are tried.
    const L33tTable relevant = relevant_l33t_subtable(u"1!", L33T_TABLE());
    // Two letters remain: i, which both typed characters can stand for, and l, which only "1" can.
    // Substitutes that do not occur in the password are cut from the entries.
    ASSERT_EQ(relevant.size(), 2u);
    EXPECT_EQ(relevant[0].second, QStringLiteral("1!"));  // i: table order kept
    const auto subs = enumerate_l33t_subs(relevant);
    // Within one map a letter has one substitute, so no map reads both "1" and "!" as i. That
    // leaves "1" as i, "1" as l, and "!" as i together with "1" as l.
    ASSERT_EQ(subs.size(), 3u);
    EXPECT_EQ(subs[0], (L33tSub{{u'1', u'i'}}));
    EXPECT_EQ(subs[1], (L33tSub{{u'1', u'l'}}));
    EXPECT_EQ(subs[2], (L33tSub{{u'!', u'i'}, {u'1', u'l'}}));
    const auto words = dictionaries({{"d", {"li", "il"}}});
    QStringList tokens;
    for (const auto& match : l33t_match(QStringLiteral("1!"), words)) tokens.append(match.matched_word);
    // "li" is read by the third map. "il" would need "!" to stand for l, which no map offers.
    EXPECT_EQ(tokens, QStringList({"li"}));
}

TEST(L33tMatch, EveryMapThatReadsAWordGivesItsMatch) {
    // "1" stands for "i" in one map and for "l" in the other: both read "pass" in "p4ss1".
    QStringList found;
    for (const auto& match : l33t_match(QStringLiteral("p4ss1"), dictionaries({{"d", {"pass", "passl"}}})))
        found.append(QStringLiteral("%1-%2 %3 %4").arg(match.i).arg(match.j).arg(match.matched_word, match.sub_display));
    // Duplicates are kept: "pass" appears once for each map. Its display leaves out "1" because
    // that character lies outside the span 0 to 3. Only the map with "1" as l reads "passl".
    EXPECT_EQ(found, QStringList({"0-3 pass 4 -> a", "0-3 pass 4 -> a", "0-4 passl 4 -> a, 1 -> l"}));
}

// The substitutions derived for a set of substitute characters are shared by every thread and
// their number is bounded: threads that find them made, make them or see them dropped while
// they hold some find the same words as one thread alone.
TEST(L33tMatch, ThreadsAgreeWhileSharingAndDroppingSubstitutionPlans) {
    // Collects the distinct ASCII substitutes. A character that stands for several letters is
    // added once, so that different bit patterns below really give different sets.
    QString substitutes;
    for (const auto& [letter, characters] : L33T_TABLE())
        for (QChar c : characters)
            if (c.unicode() < 128 && !substitutes.contains(c)) substitutes += c;
    // Sets are numbered up to 4200, which lies between 2^12 = 4096 and 2^13 = 8192, so thirteen
    // bits are needed, each with a character of its own.
    ASSERT_GE(substitutes.size(), 13);
    // More distinct sets than are kept at once.
    std::vector<QString> passwords;
    // Bit k of the number decides whether substitute k is in the password. Set 5, binary 101,
    // gives "pa", substitute 0, "ss", substitute 2, "ss", "word". Counting from 1 leaves out the
    // password without substitutes.
    for (int set = 1; set <= 4200; ++set) {
        QString password = QStringLiteral("pa");
        for (int k = 0; k < 13; ++k)
            if (set >> k & 1) password += substitutes[k] + QStringLiteral("ss");
        passwords.push_back(password + QStringLiteral("word"));
    }
    // Turns the matches into strings that hold span, word and display, so that a difference in any
    // of these, or in their order, fails the comparison.
    const auto found = [&](std::size_t k) {
        QStringList words;
        for (const auto& match : l33t_match(passwords[k]))
            words.append(
                QStringLiteral("%1-%2 %3 %4").arg(match.i).arg(match.j).arg(match.matched_word, match.sub_display));
        return words;
    };
    // The results of one thread are the reference. They are complete before any other thread
    // starts.
    std::vector<QStringList> alone;
    for (std::size_t k = 0; k < passwords.size(); ++k) alone.push_back(found(k));
    // All slots exist before the threads start, and each thread writes only to its own row. No
    // vector is resized meanwhile, so the writes need no lock.
    std::vector<std::vector<QStringList>> byThread(4, std::vector<QStringList>(passwords.size()));
    {
        // The destructor of std::jthread joins, so the end of this block waits for all four
        // threads. The comparison below must stay outside it.
        std::vector<std::jthread> threads;
        // t is captured by value because the loop changes it while the threads run; the rest is
        // captured by reference and outlives them.
        for (std::size_t t = 0; t < byThread.size(); ++t)
            threads.emplace_back([&, t] {
                // Each from another start, half of them backwards, so that they meet sets at
                // different times.
                const std::size_t size = passwords.size();
                for (std::size_t n = 0; n < size; ++n) {
                    // Thread 0 counts up from 0, thread 2 counts up from 2 × 977 = 1954 and wraps
                    // at 4200, and odd threads count down from 4199. Each thread visits every
                    // index exactly once.
                    const std::size_t k = (t % 2 ? size - 1 - n : n + t * 977) % size;
                    byThread[t][k] = found(k);
                }
            });
    }
    for (std::size_t t = 0; t < byThread.size(); ++t)
        for (std::size_t k = 0; k < passwords.size(); ++k)
            ASSERT_EQ(byThread[t][k], alone[k]) << passwords[k].toStdString() << " on thread " << t;
}

TEST(DictionaryMatch, FindsEveryKnownSubstringAsTyped) {
    const auto words = dictionaries(
        {{"d1", {"motherboard", "mother", "board", "abcd", "cdef"}}, {"d2", {"z", "8", "99", "$", "asdf1234&*"}}});
    auto matches = dictionary_match(QStringLiteral("MotherBoard"), words);
    // Matches are ordered by start and then by end: "Mother" at 0 to 5, "MotherBoard" at 0 to 10,
    // "Board" at 6 to 10. The token keeps the typed case, while matched_word is the lower-case
    // entry.
    ASSERT_EQ(matches.size(), 3u);
    EXPECT_EQ(matches[0].token, QStringLiteral("Mother"));
    EXPECT_EQ(matches[1].matched_word, QStringLiteral("motherboard"));
    EXPECT_EQ(matches[1].rank, 1);
    EXPECT_EQ(matches[2].i, 6);
    matches = dictionary_match(QStringLiteral("abcdef"), words);  // overlaps are all kept
    // "abcd" at 0 to 3 and "cdef" at 2 to 5 share "cd". Choosing between them is left to the
    // covering search.
    ASSERT_EQ(matches.size(), 2u);
    matches = dictionary_match(QStringLiteral("z8$99"), words);
    ASSERT_EQ(matches.size(), 4u);
    EXPECT_EQ(matches[3].dictionary_name, QStringLiteral("d2"));

    matches = reverse_dictionary_match(QStringLiteral("draoBrehtom"), words);
    ASSERT_FALSE(matches.empty());
    EXPECT_TRUE(matches[0].reversed);
    // Read backwards the password is "motherBoard", with "Board" at 6 to 10 of 11 characters.
    // Mapped back, this is 0 to 4, so it now comes first, and its token is again as typed.
    EXPECT_EQ(matches[0].i, 0);
    EXPECT_EQ(matches[0].token, QStringLiteral("draoB"));
    EXPECT_EQ(matches[0].matched_word, QStringLiteral("board"));
}

TEST(DictionaryMatch, CountsPositionsInUtf16CodeUnits) {
    const auto words = dictionaries({{"d", {"cat"}}});
    const auto matches = dictionary_match(QStringLiteral("😀CAT"), words);  // a surrogate pair first
    ASSERT_EQ(matches.size(), 1u);
    // The emoji takes units 0 and 1, so "CAT" starts at 2. These are the indexes QString itself
    // uses, which lets a span be cut out with mid().
    EXPECT_EQ(matches[0].i, 2);
    EXPECT_EQ(matches[0].j, 4);
}

TEST(RegexMatch, FindsRecentYearsWithoutOverlap) {
    struct Case {
        QString password;
        QStringList years;
    } cases[] = {
        {QStringLiteral("1991"), {"1991"}},   {QStringLiteral("2019"), {"2019"}},
        {QStringLiteral("2020"), {}},         {QStringLiteral("x19992005"), {"1999", "2005"}},
        {QStringLiteral("199999"), {"1999"}},
    };
    for (const Case& c : cases) {
        QStringList years;
        for (const auto& match : regex_match(c.password)) {
            EXPECT_EQ(match.regex_name, QStringLiteral("recent_year"));
            years.append(match.token);
        }
        // The pair 2019 and 2020 pins the upper end of the range. In "199999" the scan goes on
        // after "1999", where "99" is too short for another year.
        EXPECT_EQ(years, c.years) << c.password.toStdString();
    }
}

TEST(DateMatch, FindsDatesWithAndWithoutSeparators) {
    // Four digits can be read as three numbers, such as 1, 9 and 91, which is why a bare year is
    // also a date.
    EXPECT_EQ(date_match(QStringLiteral("1991")).size(), 1u);
    EXPECT_EQ(date_match(QStringLiteral("2019")).size(), 1u);

    auto matches = date_match(QStringLiteral("13/13/2013"));
    ASSERT_EQ(matches.size(), 1u);
    // 13/13 has no month, so the whole text is no date, but without its first digit it is. In 3/13
    // only the 3 can be the month.
    EXPECT_EQ(matches[0].token, QStringLiteral("3/13/2013"));
    EXPECT_EQ(matches[0].year, 2013);
    EXPECT_EQ(matches[0].month, 3);
    EXPECT_EQ(matches[0].day, 13);

    matches = date_match(QStringLiteral("2015_06_04"));
    ASSERT_EQ(matches.size(), 1u);  // its sub-dates are dropped
    EXPECT_EQ(matches[0].token, QStringLiteral("2015_06_04"));
    EXPECT_EQ(matches[0].separator, QStringLiteral("_"));
    EXPECT_EQ(matches[0].year, 2015);
    // After a leading year both orders of 06 and 04 are possible. The reading with the day first
    // wins, so 06 is the day and 04 the month.
    EXPECT_EQ(matches[0].month, 4);
    EXPECT_EQ(matches[0].day, 6);

    // The loop allows matches made of digits alone, such as "2019", whose separator is empty.
    for (const auto& match : date_match(QStringLiteral("1/2-2019")))  // separators differ
        EXPECT_TRUE(match.separator.isEmpty());
    EXPECT_EQ(date_match(QStringLiteral("1 2 2019")).size(), 1u);
}

TEST(DateMatch, TwoDigitYearsAndTheYearClosestToTheReference) {
    struct Case {
        // The three numbers in typed order. A year of 99 becomes 1999, while 50 and 5 become 2050
        // and 2005. Where day before month is impossible, as in 12, 31, the two are swapped.
        int a, b, c;
        std::optional<std::tuple<int, int, int>> ymd;
    } cases[] = {
        {1, 1, 1991, std::tuple{1991, 1, 1}},
        {1991, 12, 31, std::tuple{1991, 12, 31}},
        {31, 12, 99, std::tuple{1999, 12, 31}},
        {31, 12, 50, std::tuple{2050, 12, 31}},
        {12, 31, 5, std::tuple{2005, 12, 31}},
        {99, 12, 31, std::nullopt},  // the order (b, c) with a two-digit year a is not tried
        {1, 32, 1991, std::nullopt},
        {500, 1, 1, std::nullopt},
        {13, 13, 2013, std::nullopt},
        {2013, 13, 13, std::nullopt},
        {0, 1, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto date = map_ints_to_dmy(c.a, c.b, c.c);
        // Both sides must agree on whether there is a date before the expected value is
        // dereferenced below.
        ASSERT_EQ(date.has_value(), c.ymd.has_value()) << c.a << " " << c.b << " " << c.c;
        if (date) {
            EXPECT_EQ(std::tuple(date->year, date->month, date->day), *c.ymd);
        }
    }
}

TEST(Omnimatch, EmptyAndOddPasswordsNeverFail) {
    EXPECT_TRUE(omnimatch(QString()).empty());
    // A lone surrogate, a password of line breaks only and a long run of one character: input that
    // is not valid text, that has nothing to match, or that has very many matches.
    for (const QString& odd : {QString(QChar(0xD800)), QStringLiteral("\n\n\n"), QString(300, QChar(u'a'))}) {
        const auto matches = omnimatch(odd);
        EXPECT_TRUE(std::is_sorted(matches.begin(), matches.end(),
                                   [](const auto& a, const auto& b) { return a.i != b.i ? a.i < b.i : a.j < b.j; }));
    }
}

}  // namespace
}  // namespace kelvaro::zxcvbn
