/*
 * Estimates a password by plain enumeration: it looks up each substring, applies each substitution
 * map to the whole password and prices each bruteforce stretch. Dictionary, reversed and l33t
 * matching and the covering search are written out here, while the other matchers and the
 * estimates of single matches come from the zxcvbn functions. evaluate() must set the user's words
 * before omnimatch() reads the ranked dictionaries. The search then stores guesses in those
 * matches and copies the cheapest cover into the result, from which score and feedback follow.
 */
#include "straightforward_estimator.h"

#include "zxcvbn/frequency_lists.h"
#include "zxcvbn/matching.h"
#include "zxcvbn/scoring.h"
#include "zxcvbn/text_rules.h"

#include <algorithm>
#include <cmath>

namespace kelvaro::zxcvbn::straightforward {

namespace {

// Reverses UTF-16 code units, not characters, so a surrogate pair is swapped too. The length stays
// the same, which lets spans be mapped back by arithmetic alone.
QString reversedUnits(QString text) {
    std::reverse(text.begin(), text.end());
    return text;
}

}  // namespace

std::vector<PasswordMatch> dictionary_match(const QString& password, const RankedDictionaries& dictionaries) {
    // Spans found in the lowered text are used to cut tokens from the password, so both must have
    // the same length. A plain toLower() can lengthen a text.
    const QString lowered = lowerSameLength(password);
    const qsizetype n = password.size();
    std::vector<PasswordMatch> matches;
    for (const auto& entry : dictionaries.entries()) {
        const RankedDictionary& dictionary = *entry.dictionary;
        // A substring longer than every word cannot be one.
        const qsizetype longest = dictionary.maxLength();
        for (qsizetype i = 0; i < n; ++i) {
            for (qsizetype j = i; j < n && j - i < longest; ++j) {
                const QStringView word = QStringView(lowered).mid(i, j - i + 1);
                const int rank = dictionary.rank(word);
                // Ranks start at 1, and 0 means that the word is not in the dictionary.
                if (!rank) continue;
                PasswordMatch match;
                match.pattern = Pattern::dictionary;
                match.i = int(i);
                match.j = int(j);
                match.token = password.mid(i, j - i + 1);
                match.matched_word = word.toString();
                match.rank = rank;
                match.dictionary_name = entry.name;
                matches.push_back(std::move(match));
            }
        }
    }
    return sorted(std::move(matches));
}

std::vector<PasswordMatch> reverse_dictionary_match(const QString& password, const RankedDictionaries& dictionaries) {
    // The qualified name is needed: the argument types would also bring in the function of the
    // same name from the enclosing namespace.
    return reversedBack(straightforward::dictionary_match(reversedUnits(password), dictionaries), password.size());
}

std::vector<PasswordMatch> l33t_match(const QString& password, const RankedDictionaries& dictionaries) {
    std::vector<PasswordMatch> matches;
    for (const L33tSub& sub : enumerate_l33t_subs(relevant_l33t_subtable(password, L33T_TABLE()))) {
        // An empty map changes nothing and would only find what the plain matcher finds.
        if (sub.empty()) break;
        QString translated = password;
        for (QChar& c : translated)
            for (const auto& [from, to] : sub)
                if (c == from) {
                    // Leaving the loop after the first hit keeps the new letter from being
                    // translated again by a later pair. One unit replaces one unit, so positions
                    // still fit the password.
                    c = to;
                    break;
                }
        for (PasswordMatch& match : straightforward::dictionary_match(translated, dictionaries)) {
            match.token = password.mid(match.i, match.j - match.i + 1);
            // The typed text already is the word, so no substitution took part and the match
            // belongs to dictionary_match().
            if (lowerSameLength(match.token) == match.matched_word) continue;
            for (const auto& [from, to] : sub) {
                if (!match.token.contains(from)) continue;
                // The comma depends on pairs already stored, so this test must come before
                // emplace_back().
                if (!match.sub.empty()) match.sub_display.append(u", ");
                match.sub.emplace_back(from, to);
                match.sub_display.append(from).append(u" -> ").append(to);
            }
            match.l33t = true;
            matches.push_back(std::move(match));
        }
    }
    std::erase_if(matches, [](const PasswordMatch& match) { return match.token.size() == 1; });
    return sorted(std::move(matches));
}

std::vector<PasswordMatch> omnimatch(const QString& password) {
    const RankedDictionaries& dictionaries = RANKED_DICTIONARIES();
    std::vector<PasswordMatch> matches;
    const auto append = [&](std::vector<PasswordMatch>&& list) {
        matches.insert(matches.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    };
    append(straightforward::dictionary_match(password, dictionaries));
    append(straightforward::reverse_dictionary_match(password, dictionaries));
    append(straightforward::l33t_match(password, dictionaries));
    append(spatial_match(password));
    append(repeat_match(password));
    append(sequence_match(password));
    append(regex_match(password));
    append(date_match(password));
    return sorted(std::move(matches));
}

MatchSequence most_guessable_match_sequence(const QString& password, std::vector<PasswordMatch>& matches) {
    // The best cover found so far of the positions up to k with l parts, described by its last
    // part. pi is the product of the guesses of all parts, and g is the total that is compared.
    struct Cell {
        int l;
        PasswordMatch* match;  // null: the bruteforce stretch from `start`
        int start;
        double pi;
        double g;
    };
    const int n = int(password.size());
    MatchSequence result;
    if (n == 0) return result;
    std::vector<std::vector<PasswordMatch*>> byEnd(static_cast<size_t>(n));
    // The lists and cells point into the caller's vector, so it must not grow or be reordered
    // during the search.
    for (PasswordMatch& match : matches) byEnd[size_t(match.j)].push_back(&match);
    // Matches with equal spans keep their given order. This decides ties, because update() keeps
    // the cover that came first.
    for (auto& list : byEnd) std::stable_sort(list.begin(), list.end(), [](auto* a, auto* b) { return a->i < b->i; });
    std::vector<std::vector<Cell>> cells(static_cast<size_t>(n));
    std::vector<std::vector<int>> cellOf(static_cast<size_t>(n));  // by l: index in cells, or -1
    const auto cellAt = [&](int k, int l) -> Cell* {
        const auto& index = cellOf[size_t(k)];
        return l < int(index.size()) && index[size_t(l)] >= 0 ? &cells[size_t(k)][size_t(index[size_t(l)])] : nullptr;
    };
    // update(match, l) for a match from i to k estimated at `guesses`.
    const auto update = [&](PasswordMatch* match, int i, int k, double guesses, int l) {
        double pi = guesses;
        if (l > 1) pi *= cellAt(i - 1, l - 1)->pi;
        double factorial = 1;
        for (int f = 2; f <= l; ++f) factorial *= f;
        // Two parts of 50 guesses each give 2 × 2500 + 10000 = 15000.
        const double g = factorial * pi + std::pow(1e4, l - 1);
        // A cover with no more parts and no higher total makes the new one pointless.
        for (const Cell& cell : cells[size_t(k)])
            if (cell.l <= l && cell.g <= g) return;
        if (Cell* cell = cellAt(k, l)) {
            *cell = Cell{l, match, i, pi, g};
        } else {
            if (int(cellOf[size_t(k)].size()) <= l) cellOf[size_t(k)].resize(size_t(l) + 1, -1);
            cellOf[size_t(k)][size_t(l)] = int(cells[size_t(k)].size());
            cells[size_t(k)].push_back(Cell{l, match, i, pi, g});
        }
    };
    const auto bruteforceGuesses = [&](int i, int j) {
        PasswordMatch stretch;
        stretch.pattern = Pattern::bruteforce;
        stretch.i = i;
        stretch.j = j;
        stretch.token = password.mid(i, j - i + 1);
        return estimate_guesses(stretch, password);
    };
    // k rises, so the cells before the start of any part are final when they are read, and
    // update() never adds to the list being walked.
    for (int k = 0; k < n; ++k) {
        for (PasswordMatch* match : byEnd[size_t(k)]) {
            const double guesses = estimate_guesses(*match, password);
            if (match->i == 0) {
                update(match, 0, k, guesses, 1);
            } else {
                const auto& previous = cells[size_t(match->i - 1)];
                for (size_t c = 0; c < previous.size(); ++c) update(match, match->i, k, guesses, previous[c].l + 1);
            }
        }
        // This gives each position at least one cell, so the last list is never empty.
        update(nullptr, 0, k, bruteforceGuesses(0, k), 1);
        // A stretch is only put behind a real match, because two adjacent stretches are the same
        // as one longer stretch.
        for (int i = 1; i <= k; ++i) {
            const double guesses = bruteforceGuesses(i, k);
            const auto& previous = cells[size_t(i - 1)];
            for (size_t c = 0; c < previous.size(); ++c)
                if (previous[c].match) update(nullptr, i, k, guesses, previous[c].l + 1);
        }
    }
    const std::vector<Cell>& last = cells[size_t(n - 1)];
    const Cell* best = &last.front();
    for (const Cell& cell : last)
        if (cell.g < best->g) best = &cell;
    result.g = best->g;
    int k = n - 1;
    int l = best->l;
    std::vector<PasswordMatch> reversed;
    // Walks back from the last position: the part before this one ends at start - 1 in a cover
    // with one part less. At k = -1 the whole password is covered.
    while (k >= 0) {
        const Cell* cell = cellAt(k, l);
        if (cell->match) {
            reversed.push_back(*cell->match);
        } else {
            // The table kept only the start of a stretch, so its match is built again and
            // estimated, which gives it guesses like the others.
            PasswordMatch& stretch = reversed.emplace_back();
            stretch.pattern = Pattern::bruteforce;
            stretch.i = cell->start;
            stretch.j = k;
            stretch.token = password.mid(cell->start, k - cell->start + 1);
            estimate_guesses(stretch, password);
        }
        k = cell->start - 1;
        --l;
    }
    result.sequence.assign(reversed.rbegin(), reversed.rend());
    result.guesses = roundGuesses(result.g);
    result.guesses_log10 = log10(result.g);
    return result;
}

Result evaluate(const QString& password, const QStringList& userInputs, bool requireSpecialCharacters) {
    QStringList lowered;
    // Substrings are looked up in lower case, so a word with capitals would never be found.
    for (const QString& input : userInputs) lowered.append(input.toLower());
    set_user_input_dictionary(lowered);
    std::vector<PasswordMatch> matches = straightforward::omnimatch(password);
    MatchSequence best = straightforward::most_guessable_match_sequence(password, matches);
    Result result;
    result.guesses = best.guesses;
    result.guesses_log10 = best.guesses_log10;
    result.sequence = std::move(best.sequence);
    const double guesses = double(result.guesses);
    // Each limit lies 5 above a power of ten: 1004 guesses still score 0, and 1005 score 1.
    result.score = guesses < 1e3 + 5 ? 0 : guesses < 1e6 + 5 ? 1 : guesses < 1e8 + 5 ? 2 : guesses < 1e10 + 5 ? 3 : 4;
    result.feedback = get_feedback(result.score, result.sequence, std::nullopt, requireSpecialCharacters);
    return result;
}

}  // namespace kelvaro::zxcvbn::straightforward
