// The shipped word lists, the ranked dictionaries and the keyboard graphs.

#include "zxcvbn/adjacency_graphs.h"
#include "zxcvbn/frequency_lists.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <span>
#include <stdexcept>
#include <vector>

namespace kelvaro::zxcvbn {
namespace {

// Checks the shipped word lists, the ranked dictionaries, the trie blob's layout check and the
// keyboard graphs against fixed counts, ranks and neighbours. The dictionary tests look words up
// directly or through rankIn, which finds a dictionary by name and returns the word's rank counted
// from 1, 0 for a word the dictionary does not hold, and -1 for an unknown dictionary name. An
// expected 0 therefore also proves that the dictionary exists. The user_inputs dictionary is
// shared state, so the test that fills it empties it again.
int rankIn(const char* dictionary, const QString& word) {
    const RankedDictionary* found = RANKED_DICTIONARIES().find(QString::fromLatin1(dictionary));
    return found ? found->rank(word) : -1;
}

TEST(RankedDictionaries, HoldTheListsInMatcherOrder) {
    QStringList names;
    for (const auto& entry : RANKED_DICTIONARIES().entries()) names.append(entry.name);
    EXPECT_EQ(names, QStringList({"french_passwords_top20000", "passwords", "english_wikipedia", "female_names",
                                  "surnames", "us_tv_and_film", "male_names", "user_inputs"}));
    struct Size {
        const char* name;
        qsizetype words;
        QStringList first;
        QString last;
    } sizes[] = {
        {"french_passwords_top20000", 13301, {"123456789", "1234561"}, "blueberry1"},
        {"passwords", 30000, {"123456", "password", "12345678"}, "geekboy"},
        {"english_wikipedia", 30000, {"the", "of", "and"}, "evaporator"},
        {"female_names", 3712, {"mary", "patricia", "linda"}, "allyn"},
        {"surnames", 10000, {"smith", "johnson", "williams"}, "bonnette"},
        {"us_tv_and_film", 19160, {"you", "i", "to"}, "a'right"},
        {"male_names", 983, {"james", "john", "robert"}, "alonso"},
    };
    for (const Size& size : sizes) {
        SCOPED_TRACE(size.name);
        // Ranks count from 1 without gaps, so the dictionary's size, the list's length and the
        // last word's rank are one number: alonso, the last of the 983 male names, has rank 983.
        EXPECT_EQ(RANKED_DICTIONARIES().find(QString::fromLatin1(size.name))->size(), size.words);
        const QStringList words = frequency_lists(QLatin1String(size.name));
        // A wrong length ends the test here, so last() is not called on an empty list.
        ASSERT_EQ(words.size(), size.words);
        EXPECT_EQ(words.mid(0, size.first.size()), size.first);
        EXPECT_EQ(words.last(), size.last);
        EXPECT_EQ(rankIn(size.name, size.last), size.words);
    }
}

TEST(RankedDictionaries, RanksOfKnownWords) {
    // Each list ranks on its own: soleil is 873rd in the French list and 1918th in passwords,
    // while password is absent from the French list and gives 0.
    EXPECT_EQ(rankIn("passwords", QStringLiteral("password")), 2);
    EXPECT_EQ(rankIn("french_passwords_top20000", QStringLiteral("password")), 0);
    EXPECT_EQ(rankIn("french_passwords_top20000", QStringLiteral("soleil")), 873);
    EXPECT_EQ(rankIn("passwords", QStringLiteral("soleil")), 1918);
    struct Anchor {
        int rank;
        const char* word;
    } anchors[] = {{7, "status"},  {20, "telechargement"}, {21, "azerty1"}, {39, "moncoeur"}, {43, "pokemon"},
                   {50, "basket"}, {51, "poussin"},        {55, "cerise"},  {500, "foufou"},  {5000, "gigolo"}};
    for (const Anchor& anchor : anchors)
        EXPECT_EQ(rankIn("french_passwords_top20000", QLatin1String(anchor.word)), anchor.rank) << anchor.word;
}

TEST(RankedDictionaries, FrenchListKeepsItsCharacterSetAndOverlaps) {
    const QStringList french = frequency_lists(QStringLiteral("french_passwords_top20000"));
    // Words have 3 to 32 characters, no capitals, and é as the only accented letter. The hyphen
    // must stay escaped: unescaped between + and the full stop it would form a range that also
    // admits the comma.
    const QRegularExpression allowed(QStringLiteral("^[a-z0-9é!$&'*+\\-.;<>?@^_~]{3,32}$"));
    for (const QString& word : french) ASSERT_TRUE(allowed.match(word).hasMatch()) << word.toStdString();
    // A set drops duplicates, so equal sizes mean that no word is listed twice.
    EXPECT_EQ(QSet<QString>(french.begin(), french.end()).size(), french.size());
    struct Shared {
        const char* list;
        int count;
    } shared[] = {{"passwords", 2003},  {"english_wikipedia", 430}, {"us_tv_and_film", 173},
                  {"female_names", 63}, {"surnames", 63},           {"male_names", 6}};
    for (const Shared& s : shared) {
        int count = 0;
        // Only ranks above 0 count, so neither a missing word (0) nor a misspelt list name (-1)
        // adds to the overlap.
        for (const QString& word : french) count += rankIn(s.list, word) > 0 ? 1 : 0;
        EXPECT_EQ(count, s.count) << s.list;
    }
}

// The trie is generated at build time from the same text files: every word must be found at
// its rank, and no longer word than the list's longest may exist.
TEST(RankedDictionaries, TheEmbeddedTrieHoldsEveryListedWordAtItsRank) {
    for (const QString& name : frequencyListNames()) {
        SCOPED_TRACE(name.toStdString());
        const RankedDictionary* dictionary = RANKED_DICTIONARIES().find(name);
        ASSERT_NE(dictionary, nullptr);
        const QStringList words = frequency_lists(name);
        qsizetype longest = 0;
        int wrong = 0;
        // Stops after five wrong ranks so that a badly built trie does not report thousands of
        // words. The longest length is then partial, and the check after the loop may fail as
        // well.
        for (int k = 0; k < words.size() && wrong < 5; ++k) {
            longest = std::max(longest, words[k].size());
            // The list is 0-based and ranks are 1-based: the word at index 0 must have rank 1.
            if (dictionary->rank(words[k]) != k + 1) {
                ++wrong;
                ADD_FAILURE() << words[k].toStdString() << " has rank " << dictionary->rank(words[k]);
            }
        }
        EXPECT_EQ(dictionary->maxLength(), longest);
        // A lookup must match the whole key: a listed word followed by one more character must not
        // return the rank of its prefix.
        EXPECT_EQ(dictionary->rank(words.first() + u'§'), 0);
    }
}

TEST(WordTrie, RefusesABlobOfAnotherLayout) {
    // Zeroed room for one header and two nodes, held in 64-bit integers so that it is aligned for
    // the header written through the cast below.
    std::vector<std::uint64_t> storage((sizeof(WordTrieHeader) + 2 * sizeof(WordTrieNode)) / 8, 0);
    // The span views the storage without copying it, so each later change to the header is seen by
    // the next WordTrie built from the same blob.
    const std::span<const unsigned char> blob(reinterpret_cast<const unsigned char*>(storage.data()),
                                              storage.size() * 8);
    EXPECT_THROW(WordTrie{blob}, std::runtime_error);  // no magic
    auto* header = reinterpret_cast<WordTrieHeader*>(storage.data());
    std::memcpy(header->magic, wordTrieMagic, sizeof header->magic);
    header->nodeCount = 3;  // one more node than the blob holds
    EXPECT_THROW(WordTrie{blob}, std::runtime_error);
    // With the magic set and a node count that fits the two nodes, the blob is accepted, which
    // shows that the refusals above came from those two fields.
    header->nodeCount = 2;
    EXPECT_NO_THROW(WordTrie{blob});
    // One byte short, the blob no longer holds its second node completely.
    EXPECT_THROW(WordTrie{blob.first(blob.size() - 1)}, std::runtime_error);
}

TEST(RankedDictionaries, BuildRankedDictKeepsTheLaterRankOfARepeatedWord) {
    // The second "a" replaces rank 1 with rank 3, "b" keeps rank 2, and the size counts distinct
    // words, hence 2 and not 3.
    const RankedDictionary ranked = build_ranked_dict({"a", "b", "a"});
    EXPECT_EQ(ranked.rank(u"a"), 3);
    EXPECT_EQ(ranked.rank(u"b"), 2);
    EXPECT_EQ(ranked.rank(u"c"), 0);
    EXPECT_EQ(ranked.size(), 2);
}

TEST(RankedDictionaries, UserInputsAreReplacedAtEveryCall) {
    set_user_input_dictionary({"kelvaro", "dupont"});
    EXPECT_EQ(rankIn("user_inputs", QStringLiteral("dupont")), 2);
    // An empty list removes the earlier words but keeps the dictionary registered in last place,
    // so the lookup gives 0 and not -1.
    set_user_input_dictionary({});
    EXPECT_EQ(rankIn("user_inputs", QStringLiteral("dupont")), 0);
    EXPECT_EQ(RANKED_DICTIONARIES().entries().back().name, QStringLiteral("user_inputs"));
}

TEST(AdjacencyGraphs, HaveTheirKeyAndNeighbourCounts) {
    // Keys are characters, so both characters of a physical key count. Empty directions are left
    // out of the neighbour count: 15 keypad keys with eight directions each would otherwise give
    // 120, not 76.
    struct Count {
        const char* name;
        qsizetype keys;
        qsizetype neighbours;
    } counts[] = {{"azertyMac", 96, 444}, {"azertyPC", 93, 435}, {"qwerty", 94, 432},
                  {"dvorak", 94, 432},    {"keypad", 15, 76},    {"mac_keypad", 16, 84}};
    ASSERT_EQ(GRAPHS().size(), 6u);
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(GRAPHS()[k].name, QLatin1String(counts[k].name));
        EXPECT_EQ(GRAPHS()[k].graph.keyCount(), counts[k].keys) << counts[k].name;
        EXPECT_EQ(GRAPHS()[k].graph.neighbourCount(), counts[k].neighbours) << counts[k].name;
    }
}

TEST(AdjacencyGraphs, ListNeighboursInDirectionOrder) {
    using List = std::vector<QString>;
    // Dereferences the result, so it may be used only for a known graph and a key in it; the
    // absent "³" below is looked up without it.
    const auto neighbours = [](const char* graph, char16_t key) {
        return *graphNamed(QLatin1String(graph))->neighbours(key);
    };
    // Six directions, clockwise from the left: left, upper left, upper right, right, lower right,
    // lower left. An empty string keeps the place of a missing neighbour, and both characters of a
    // key share one list.
    EXPECT_EQ(neighbours("azertyMac", u'a'), (List{"", "&1", "é2", "zZ", "qQ", ""}));
    EXPECT_EQ(neighbours("azertyMac", u'A'), neighbours("azertyMac", u'a'));
    EXPECT_EQ(neighbours("azertyPC", u'ù'), (List{"mM", "^¨", "$£", "", "", "!§"}));
    EXPECT_EQ(neighbours("azertyPC", u'%'), neighbours("azertyPC", u'ù'));
    // Keypads have eight directions, also clockwise from the left, with straight up and straight
    // down added.
    EXPECT_EQ(neighbours("keypad", u'5'), (List{"4", "7", "8", "9", "6", "3", "2", "1"}));
    EXPECT_EQ(neighbours("keypad", u'0'), (List{"", "1", "2", "3", ".", "", "", ""}));
    // The listed exceptions.
    EXPECT_EQ(neighbours("azertyMac", u'@'), (List{"&1", "", "", "", "", ""}));
    EXPECT_EQ(neighbours("azertyMac", u'#'), (List{"&1", "", "", "", "", ""}));
    EXPECT_EQ(neighbours("azertyPC", u'²'), (List{"&1", "", "", "", "", ""}));
    EXPECT_EQ(graphNamed(QStringLiteral("azertyPC"))->neighbours(u'³'), nullptr);  // "²" has no second character
    for (const char* azerty : {"azertyMac", "azertyPC"}) {
        // The two characters of this key differ only in how the left neighbour's characters are
        // ordered, so the first slot is checked apart and the other five must be equal.
        List slash = neighbours(azerty, u'/');
        const List colon = neighbours(azerty, u':');
        EXPECT_EQ(slash[0], QStringLiteral(".;"));
        EXPECT_EQ(colon[0], QStringLiteral(";."));
        EXPECT_EQ(List(slash.begin() + 1, slash.end()), List(colon.begin() + 1, colon.end()));
    }
    EXPECT_EQ(neighbours("qwerty", u'g'), (List{"fF", "tT", "yY", "hH", "bB", "vV"}));
}

}  // namespace
}  // namespace kelvaro::zxcvbn
