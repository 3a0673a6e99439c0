#include "zxcvbn/matching.h"

#include "zxcvbn/text_rules.h"

#include <algorithm>
#include <set>

namespace kelvaro::zxcvbn {

QString toName(Pattern pattern) {
    switch (pattern) {
        case Pattern::dictionary:
            return QStringLiteral("dictionary");
        case Pattern::spatial:
            return QStringLiteral("spatial");
        case Pattern::repeat:
            return QStringLiteral("repeat");
        case Pattern::sequence:
            return QStringLiteral("sequence");
        case Pattern::regex:
            return QStringLiteral("regex");
        case Pattern::date:
            return QStringLiteral("date");
        case Pattern::bruteforce:
            return QStringLiteral("bruteforce");
    }
    return {};
}

void sortMatches(std::vector<PasswordMatch>& matches) {
    // Matches are large: order indexes, then move each match once.
    std::vector<std::uint32_t> order(matches.size());
    for (std::uint32_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return matches[a].i != matches[b].i ? matches[a].i < matches[b].i : matches[a].j < matches[b].j;
    });
    if (std::is_sorted(order.begin(), order.end())) return;
    std::vector<PasswordMatch> sorted;
    sorted.reserve(matches.size());
    for (std::uint32_t k : order) sorted.push_back(std::move(matches[k]));
    matches = std::move(sorted);
}

const L33tTable& L33T_TABLE() {
    static const L33tTable table{
        {u'a', QStringLiteral("4@")},  {u'b', QStringLiteral("8")},  {u'c', QStringLiteral("({[<")},
        {u'e', QStringLiteral("3")},   {u'g', QStringLiteral("69")}, {u'i', QStringLiteral("1!|")},
        {u'l', QStringLiteral("1|7")}, {u'o', QStringLiteral("0")},  {u's', QStringLiteral("$5")},
        {u't', QStringLiteral("+7")},  {u'x', QStringLiteral("%")},  {u'z', QStringLiteral("2")},
    };
    return table;
}

namespace {

struct DictionaryHit {
    int i;
    int j;
    int entry;
    int rank;
};

// Every substring of the lower-cased text found in a dictionary, in (i, j, dictionary)
// order, which is the sorted order of the matches.
std::vector<DictionaryHit> findWords(QStringView lowered, const RankedDictionaries& dictionaries) {
    const auto& entries = dictionaries.entries();
    qsizetype maxLength = 0;
    for (const auto& entry : entries) maxLength = std::max(maxLength, entry.dictionary->maxLength());
    const char16_t* text = lowered.utf16();
    const qsizetype n = lowered.size();
    std::vector<DictionaryHit> hits;
    // A dictionary drops out for this start once no word of it begins with the substring.
    std::vector<char> alive(entries.size());
    for (qsizetype i = 0; i < n; ++i) {
        std::uint64_t hash = RankedDictionary::hashSeed;
        std::fill(alive.begin(), alive.end(), 1);
        qsizetype aliveCount = qsizetype(entries.size());
        const qsizetype end = std::min(n, i + maxLength);
        for (qsizetype j = i; j < end && aliveCount > 0; ++j) {
            hash = RankedDictionary::hashStep(hash, text[j]);
            for (int e = 0; e < int(entries.size()); ++e) {
                if (!alive[size_t(e)]) continue;
                bool extendable = false;
                if (int rank = entries[size_t(e)].dictionary->lookup(text + i, j - i + 1, hash, extendable))
                    hits.push_back({int(i), int(j), e, rank});
                if (!extendable) {
                    alive[size_t(e)] = 0;
                    --aliveCount;
                }
            }
        }
    }
    return hits;
}

PasswordMatch dictionaryMatchOf(const DictionaryHit& hit, const QString& typed, const QString& lowered,
                                const RankedDictionaries& dictionaries) {
    PasswordMatch match;
    match.pattern = Pattern::dictionary;
    match.i = hit.i;
    match.j = hit.j;
    match.token = typed.mid(hit.i, hit.j - hit.i + 1);
    match.matched_word = lowered.mid(hit.i, hit.j - hit.i + 1);
    match.rank = hit.rank;
    match.dictionary_name = dictionaries.entries()[size_t(hit.entry)].name;
    return match;
}

QString reversedUnits(const QString& text) {
    QString reversed = text;
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
}

void append(std::vector<PasswordMatch>& into, std::vector<PasswordMatch>&& matches) {
    into.insert(into.end(), std::make_move_iterator(matches.begin()), std::make_move_iterator(matches.end()));
}

void spatial_match_helper(const QString& password, const AdjacencyGraph& graph, const QString& graphName,
                          std::vector<PasswordMatch>& matches) {
    const bool countsFirstShift = graphName == u"qwerty" || graphName == u"dvorak";
    const int n = int(password.size());
    int i = 0;
    while (i < n - 1) {
        int j = i + 1;
        int lastDirection = -1;
        int turns = 0;
        int shiftedCount = countsFirstShift && isShifted(password[i].unicode()) ? 1 : 0;
        while (true) {
            const std::vector<QString>* adjacents = graph.neighbours(password[j - 1].unicode());
            bool found = false;
            if (j < n && adjacents) {
                const QChar current = password[j];
                for (int direction = 0; direction < int(adjacents->size()); ++direction) {
                    const QString& adjacent = (*adjacents)[size_t(direction)];
                    qsizetype at = 0;
                    while (at < adjacent.size() && adjacent[at] != current) ++at;
                    if (at == adjacent.size()) continue;
                    found = true;
                    if (at == 1) ++shiftedCount;
                    if (lastDirection != direction) {
                        ++turns;
                        lastDirection = direction;
                    }
                    break;
                }
            }
            if (found) {
                ++j;
                continue;
            }
            if (j - i > 2) {
                PasswordMatch match;
                match.pattern = Pattern::spatial;
                match.i = i;
                match.j = j - 1;
                match.token = password.mid(i, j - i);
                match.graph = graphName;
                match.turns = turns;
                match.shifted_count = shiftedCount;
                matches.push_back(std::move(match));
            }
            i = j;
            break;
        }
    }
}

}  // namespace

std::vector<PasswordMatch> dictionary_match(const QString& password, const RankedDictionaries& ranked_dictionaries) {
    const QString lowered = lowerSameLength(password);
    std::vector<PasswordMatch> matches;
    for (const DictionaryHit& hit : findWords(lowered, ranked_dictionaries))
        matches.push_back(dictionaryMatchOf(hit, password, lowered, ranked_dictionaries));
    return matches;
}

std::vector<PasswordMatch> reverse_dictionary_match(const QString& password,
                                                    const RankedDictionaries& ranked_dictionaries) {
    const int n = int(password.size());
    std::vector<PasswordMatch> matches = dictionary_match(reversedUnits(password), ranked_dictionaries);
    for (PasswordMatch& match : matches) {
        match.token = reversedUnits(match.token);
        match.reversed = true;
        const int i = n - 1 - match.j;
        match.j = n - 1 - match.i;
        match.i = i;
    }
    sortMatches(matches);
    return matches;
}

L33tTable relevant_l33t_subtable(QStringView password, const L33tTable& table) {
    L33tTable relevant;
    for (const auto& [letter, substitutes] : table) {
        QString present;
        for (QChar c : substitutes)
            if (password.contains(c)) present.append(c);
        if (!present.isEmpty()) relevant.emplace_back(letter, present);
    }
    return relevant;
}

std::vector<L33tSub> enumerate_l33t_subs(const L33tTable& table) {
    std::vector<L33tSub> subs{L33tSub{}};
    for (const auto& [letter, substitutes] : table) {
        std::vector<L33tSub> next;
        for (QChar c : substitutes) {
            for (const L33tSub& sub : subs) {
                auto duplicate =
                    std::find_if(sub.begin(), sub.end(), [c](const auto& pair) { return pair.first == c; });
                if (duplicate == sub.end()) {
                    L33tSub extended = sub;
                    extended.emplace_back(c, letter);
                    next.push_back(std::move(extended));
                } else {
                    next.push_back(sub);
                    L33tSub alternative = sub;
                    alternative.erase(alternative.begin() + (duplicate - sub.begin()));
                    alternative.emplace_back(c, letter);
                    next.push_back(std::move(alternative));
                }
            }
        }
        // dedup: keep the first of equal lists.
        std::set<std::vector<std::pair<char16_t, char16_t>>> seen;
        subs.clear();
        for (L33tSub& sub : next) {
            std::vector<std::pair<char16_t, char16_t>> key;
            for (auto [from, to] : sub) key.emplace_back(from.unicode(), to.unicode());
            if (seen.insert(std::move(key)).second) subs.push_back(std::move(sub));
        }
    }
    return subs;
}

std::vector<PasswordMatch> l33t_match(const QString& password, const RankedDictionaries& ranked_dictionaries,
                                      const L33tTable& l33t_table) {
    std::vector<PasswordMatch> matches;
    const QString loweredPassword = lowerSameLength(password);
    for (const L33tSub& sub : enumerate_l33t_subs(relevant_l33t_subtable(password, l33t_table))) {
        if (sub.empty()) break;
        QString translated = password;
        for (QChar& c : translated) {
            for (const auto& [from, to] : sub) {
                if (c == from) {
                    c = to;
                    break;
                }
            }
        }
        const QString lowered = lowerSameLength(translated);
        // changedBefore[k]: positions before k whose lower case the substitution changed. A
        // word without any is found as typed, so it is no l33t match.
        std::vector<int> changedBefore(size_t(password.size()) + 1, 0);
        for (qsizetype k = 0; k < password.size(); ++k)
            changedBefore[size_t(k) + 1] = changedBefore[size_t(k)] + (lowered[k] != loweredPassword[k] ? 1 : 0);
        for (const DictionaryHit& hit : findWords(lowered, ranked_dictionaries)) {
            const int length = hit.j - hit.i + 1;
            if (length <= 1 || changedBefore[size_t(hit.j) + 1] == changedBefore[size_t(hit.i)]) continue;
            PasswordMatch& match = matches.emplace_back(dictionaryMatchOf(hit, password, lowered, ranked_dictionaries));
            for (const auto& [from, to] : sub) {
                if (!match.token.contains(from)) continue;
                if (!match.sub.empty()) match.sub_display.append(u", ");
                match.sub.emplace_back(from, to);
                match.sub_display.append(from).append(u" -> ").append(to);
            }
            match.l33t = true;
        }
    }
    sortMatches(matches);
    return matches;
}

std::vector<PasswordMatch> spatial_match(const QString& password, const std::vector<NamedGraph>& graphs) {
    std::vector<PasswordMatch> matches;
    for (const NamedGraph& named : graphs) spatial_match_helper(password, named.graph, named.name, matches);
    sortMatches(matches);
    return matches;
}

std::vector<PasswordMatch> omnimatch(const QString& password) {
    std::vector<PasswordMatch> lists[] = {
        dictionary_match(password), reverse_dictionary_match(password), l33t_match(password),  spatial_match(password),
        repeat_match(password),     sequence_match(password),           regex_match(password), date_match(password),
    };
    size_t total = 0;
    for (const auto& list : lists) total += list.size();
    std::vector<PasswordMatch> matches;
    matches.reserve(total);
    for (auto& list : lists) append(matches, std::move(list));
    sortMatches(matches);
    return matches;
}

}  // namespace kelvaro::zxcvbn
