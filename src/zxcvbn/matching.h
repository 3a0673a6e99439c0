#pragma once
// The matchers: every stretch of a password that an attacker would guess cheaply.
// Each returns a new list sorted by (i, j); none fails on any input.

#include "zxcvbn/adjacency_graphs.h"
#include "zxcvbn/frequency_lists.h"
#include "zxcvbn/password_match.h"

#include <QChar>
#include <QString>
#include <QStringView>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace kelvaro::zxcvbn {

// Letter → the characters that may stand for it, both in table order.
using L33tTable = std::vector<std::pair<QChar, QString>>;
// One substitution: substitute character → letter, in pair order.
using L33tSub = std::vector<std::pair<QChar, QChar>>;

const L33tTable& L33T_TABLE();

// A named expression, scanned from left to right without overlap: (start, length) of
// each match.
struct NamedRegex {
    QString name;
    std::function<std::vector<std::pair<qsizetype, qsizetype>>(QStringView)> scan;
};
// "recent_year": 19\d\d|200\d|201\d
const std::vector<NamedRegex>& REGEXEN();

std::vector<PasswordMatch> omnimatch(const QString& password);
// The lists omnimatch merges, each sorted: dictionary, reversed, l33t, spatial, repeat,
// sequence, regex, date.
using MatchLists = std::array<std::vector<PasswordMatch>, 8>;
// A word that several substitution maps read gives one l33t match per map. The repeats are
// equal to the first in everything the estimate reads, and a covering never prefers a later
// one of equal cost: an estimate may take the first alone, which on long passwords full of
// substitutes saves most of the work.
enum class L33tRepeats { everyMap, firstMapOnly };
MatchLists omnimatch_lists(const QString& password, L33tRepeats repeats);

std::vector<PasswordMatch> dictionary_match(const QString& password,
                                            const RankedDictionaries& ranked_dictionaries = RANKED_DICTIONARIES());
std::vector<PasswordMatch> reverse_dictionary_match(
    const QString& password, const RankedDictionaries& ranked_dictionaries = RANKED_DICTIONARIES());
// The matches found in the reversed text of a password of that length, as matches of the
// password itself: tokens as typed, positions mapped back, `reversed` set, sorted.
std::vector<PasswordMatch> reversedBack(std::vector<PasswordMatch> matches, qsizetype length);
std::vector<PasswordMatch> l33t_match(const QString& password,
                                      const RankedDictionaries& ranked_dictionaries = RANKED_DICTIONARIES(),
                                      const L33tTable& l33t_table = L33T_TABLE());
std::vector<PasswordMatch> spatial_match(const QString& password, const std::vector<NamedGraph>& graphs = GRAPHS());
std::vector<PasswordMatch> repeat_match(const QString& password);
std::vector<PasswordMatch> sequence_match(const QString& password);
std::vector<PasswordMatch> regex_match(const QString& password, const std::vector<NamedRegex>& regexen = REGEXEN());
std::vector<PasswordMatch> date_match(const QString& password);

// Steps of the l33t matcher.
L33tTable relevant_l33t_subtable(QStringView password, const L33tTable& table);
std::vector<L33tSub> enumerate_l33t_subs(const L33tTable& table);
// Each character that the map substitutes becomes its letter; the others stay.
QString translate(QStringView text, const L33tSub& sub);

struct DayMonthYear {
    int year;
    int month;
    int day;
};
std::optional<DayMonthYear> map_ints_to_dmy(int a, int b, int c);

}  // namespace kelvaro::zxcvbn
