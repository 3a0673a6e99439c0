#include "zxcvbn/scoring.h"

#include "zxcvbn/adjacency_graphs.h"
#include "zxcvbn/text_rules.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

namespace kelvaro::zxcvbn {

namespace {

constexpr double minYearSpace = 20;
constexpr double daysPerYear = 365;
constexpr double bruteforceCardinality = 10;
constexpr double minSubmatchGuessesSingleChar = 10;
constexpr double minSubmatchGuessesMultiChar = 50;
constexpr double minGuessesBeforeGrowingSequence = 10000;

double factorial(int n) {
    double result = 1;
    for (int k = 2; k <= n; ++k) result *= k;
    return result;
}

double bruteforceEstimate(qsizetype length) {
    double guesses = std::pow(bruteforceCardinality, double(length));
    return std::max(guesses, length == 1 ? minSubmatchGuessesSingleChar + 1 : minSubmatchGuessesMultiChar + 1);
}

double minimumGuesses(qsizetype tokenLength, qsizetype passwordLength) {
    if (tokenLength >= passwordLength) return 1;
    return tokenLength == 1 ? minSubmatchGuessesSingleChar : minSubmatchGuessesMultiChar;
}

double dictionary_guesses(PasswordMatch& match) {
    match.base_guesses = match.rank;
    match.uppercase_variations = std::round(uppercase_variations(match));
    match.l33t_variations = l33t_variations(match);
    return match.base_guesses * match.uppercase_variations * match.l33t_variations * (match.reversed ? 2 : 1);
}

double sequence_guesses(const PasswordMatch& match) {
    const char16_t first = match.token.isEmpty() ? 0 : match.token[0].unicode();
    double base;
    if (QStringView(u"aAzZ019").contains(QChar(first)))
        base = 4;
    else if (isAsciiDigit(first))
        base = 10;
    else
        base = 26;
    if (!match.ascending) base *= 2;
    return base * double(match.token.size());
}

double regex_guesses(const PasswordMatch& match) {
    if (match.regex_name == u"recent_year")
        return std::max(std::fabs(match.token.toDouble() - REFERENCE_YEAR()), minYearSpace);
    return 0;
}

double date_guesses(const PasswordMatch& match) {
    const double yearSpace = std::max(std::fabs(double(match.year) - REFERENCE_YEAR()), minYearSpace);
    return yearSpace * daysPerYear * (match.separator.isEmpty() ? 1 : 4);
}

double variationSum(double a, double b) {
    double sum = 0;
    for (int k = 1; k <= std::min(a, b); ++k) sum += std::round(nCk(a + b, k));
    return sum;
}

}  // namespace

int REFERENCE_YEAR() {
    static const int year = QDate::currentDate().year();
    return year;
}

double KEYBOARD_STARTING_POSITIONS() {
    static const double value = double(graphNamed(QStringLiteral("qwerty"))->keyCount());
    return value;
}
double KEYBOARD_AVERAGE_DEGREE() {
    static const double value = calc_average_degree(*graphNamed(QStringLiteral("qwerty")));
    return value;
}
double KEYPAD_STARTING_POSITIONS() {
    static const double value = double(graphNamed(QStringLiteral("keypad"))->keyCount());
    return value;
}
double KEYPAD_AVERAGE_DEGREE() {
    static const double value = calc_average_degree(*graphNamed(QStringLiteral("keypad")));
    return value;
}

double log10(double x) {
    return std::log(x) / std::log(10.0);
}

std::int64_t roundGuesses(double estimate) {
    if (!(estimate < 9223372036854775808.0)) return std::numeric_limits<std::int64_t>::max();
    return std::int64_t(std::round(estimate));
}

double nCk(double n, double k) {
    if (k > n) return 0;
    if (k == 0) return 1;
    double result = 1;
    for (double d = 1; d <= k; ++d) {
        result *= n;
        n -= 1;
        result /= d;
    }
    return result;
}

double uppercase_variations(const PasswordMatch& match) {
    const QString& word = match.token;
    if (matchesAllLower(word) || word == word.toLower()) return 1;
    if (matchesStartUpper(word) || matchesEndUpper(word) || matchesAllUpper(word)) return 2;
    double upper = 0, lower = 0;
    for (QChar c : word) {
        upper += isAsciiUpper(c.unicode()) ? 1 : 0;
        lower += isAsciiLower(c.unicode()) ? 1 : 0;
    }
    double variations = 0;
    for (int k = 1; k <= std::min(upper, lower); ++k) variations += nCk(upper + lower, k);
    return variations;
}

double l33t_variations(const PasswordMatch& match) {
    if (!match.l33t) return 1;
    double variations = 1;
    const QString lower = lowerSameLength(match.token);
    for (const auto& [subbed, unsubbed] : match.sub) {
        const double s = double(lower.count(subbed));
        const double u = double(lower.count(unsubbed));
        if (s == 0 || u == 0)
            variations *= 2;
        else
            variations *= variationSum(s, u);
    }
    return variations;
}

double spatial_guesses(const PasswordMatch& match) {
    double s, d;
    if (match.graph == u"qwerty" || match.graph == u"dvorak") {
        s = KEYBOARD_STARTING_POSITIONS();
        d = KEYBOARD_AVERAGE_DEGREE();
    } else {
        s = KEYPAD_STARTING_POSITIONS();
        d = KEYPAD_AVERAGE_DEGREE();
    }
    double guesses = 0;
    const int length = int(match.token.size());
    for (int i = 2; i <= length; ++i) {
        const int possibleTurns = std::min(match.turns, i - 1);
        for (int j = 1; j <= possibleTurns; ++j) guesses += nCk(i - 1, j - 1) * s * std::pow(d, j);
    }
    if (match.shifted_count > 0) {
        const double shifted = match.shifted_count;
        const double unshifted = length - match.shifted_count;
        guesses *= unshifted == 0 ? 2 : variationSum(shifted, unshifted);
    }
    return guesses;
}

double estimate_guesses(PasswordMatch& match, const QString& password) {
    if (match.guesses) return *match.guesses;
    const double minimum = minimumGuesses(match.token.size(), password.size());
    double estimate = 0;
    switch (match.pattern) {
        case Pattern::bruteforce:
            estimate = bruteforceEstimate(match.token.size());
            break;
        case Pattern::dictionary:
            estimate = dictionary_guesses(match);
            break;
        case Pattern::spatial:
            estimate = spatial_guesses(match);
            break;
        case Pattern::repeat:
            estimate = match.base_guesses * match.repeat_count;
            break;
        case Pattern::sequence:
            estimate = sequence_guesses(match);
            break;
        case Pattern::regex:
            estimate = regex_guesses(match);
            break;
        case Pattern::date:
            estimate = date_guesses(match);
            break;
    }
    const double guesses = std::max(estimate, minimum);
    match.guesses = guesses;
    match.guesses_log10 = log10(guesses);
    return guesses;
}

namespace {

// The dynamic programme over end positions: for each k, the best sequences of each
// length l that cover 0..k, in the order their lengths were first entered.
class CoveringSearch {
public:
    CoveringSearch(const QString& password, std::vector<PasswordMatch>& matches)
        : _password(password), _n(int(password.size())), _cells(size_t(_n)), _byEnd(size_t(_n)) {
        // The search asks for these for every candidate: compute each once.
        _metricTerms.resize(size_t(_n) + 2);
        for (int l = 1; l <= _n + 1; ++l)
            _metricTerms[size_t(l)] = {factorial(l), std::pow(minGuessesBeforeGrowingSequence, l - 1)};
        _bruteforceGuesses.resize(size_t(_n) + 1);
        for (int length = 1; length <= _n; ++length)
            _bruteforceGuesses[size_t(length)] = std::max(bruteforceEstimate(length), minimumGuesses(length, _n));
        for (PasswordMatch& match : matches)
            if (match.j >= 0 && match.j < _n && match.i >= 0 && match.i <= match.j)
                _byEnd[size_t(match.j)].push_back(&match);
        for (auto& list : _byEnd)
            std::stable_sort(list.begin(), list.end(), [](auto* a, auto* b) { return a->i < b->i; });
    }

    MatchSequence run() {
        MatchSequence result;
        if (_n == 0) return result;
        for (int k = 0; k < _n; ++k) {
            for (PasswordMatch* match : _byEnd[size_t(k)]) {
                if (match->i == 0) {
                    _update(match, 1);
                } else {
                    // Cells before k never change while k is being filled.
                    for (const Cell& previous : _cells[size_t(match->i - 1)]) _update(match, previous.l + 1);
                }
            }
            _bruteforceUpdate(k);
        }
        const std::vector<Cell>& last = _cells[size_t(_n - 1)];
        const Cell* best = &last.front();
        for (const Cell& cell : last)
            if (cell.g < best->g) best = &cell;
        result.g = best->g;
        int k = _n - 1;
        int l = best->l;
        std::vector<PasswordMatch*> reversed;
        while (k >= 0) {
            PasswordMatch* match = _cellAt(k, l)->match;
            reversed.push_back(match);
            k = match->i - 1;
            --l;
        }
        for (auto it = reversed.rbegin(); it != reversed.rend(); ++it) result.sequence.push_back(**it);
        result.guesses = roundGuesses(result.g);
        result.guesses_log10 = log10(result.g);
        return result;
    }

private:
    struct Cell {
        int l;
        PasswordMatch* match;
        double pi;
        double g;
    };

    const Cell* _cellAt(int k, int l) const {
        for (const Cell& cell : _cells[size_t(k)])
            if (cell.l == l) return &cell;
        return nullptr;
    }

    // The product and metric of the sequence of l matches ending with one estimated at
    // `guesses` that starts at i; false when a sequence of that length or shorter ending
    // at k is at least as cheap.
    bool _candidate(int i, int k, int l, double guesses, double& pi, double& g) const {
        pi = guesses;
        if (l > 1) pi *= _cellAt(i - 1, l - 1)->pi;
        g = _metricTerms[size_t(l)].first * pi + _metricTerms[size_t(l)].second;
        for (const Cell& cell : _cells[size_t(k)])
            if (cell.l <= l && cell.g <= g) return false;
        return true;
    }

    void _store(int k, int l, PasswordMatch* match, double pi, double g) {
        for (Cell& cell : _cells[size_t(k)]) {
            if (cell.l == l) {
                cell = Cell{l, match, pi, g};
                return;
            }
        }
        _cells[size_t(k)].push_back(Cell{l, match, pi, g});
    }

    void _update(PasswordMatch* match, int l) {
        double pi, g;
        const double guesses = estimate_guesses(*match, _password);
        if (_candidate(match->i, match->j, l, guesses, pi, g)) _store(match->j, l, match, pi, g);
    }

    // Bruteforce stretches from every start to k; a stretch only follows a non-bruteforce
    // match. The match object is made only when a sequence keeps it.
    void _bruteforceUpdate(int k) {
        _bruteforce(0, k, {1});
        for (int i = 1; i <= k; ++i) {
            std::vector<int> lengths;
            for (const Cell& cell : _cells[size_t(i - 1)])
                if (cell.match->pattern != Pattern::bruteforce) lengths.push_back(cell.l + 1);
            if (!lengths.empty()) _bruteforce(i, k, lengths);
        }
    }

    void _bruteforce(int i, int k, const std::vector<int>& lengths) {
        const qsizetype length = k - i + 1;
        const double guesses = _bruteforceGuesses[size_t(length)];
        PasswordMatch* made = nullptr;
        for (int l : lengths) {
            double pi, g;
            if (!_candidate(i, k, l, guesses, pi, g)) continue;
            if (!made) {
                PasswordMatch& match = _bruteforceMatches.emplace_back();
                match.pattern = Pattern::bruteforce;
                match.i = i;
                match.j = k;
                match.token = _password.mid(i, length);
                match.guesses = guesses;
                match.guesses_log10 = log10(guesses);
                made = &match;
            }
            _store(k, l, made, pi, g);
        }
    }

    const QString& _password;
    int _n;
    std::vector<std::vector<Cell>> _cells;
    std::vector<std::vector<PasswordMatch*>> _byEnd;
    std::deque<PasswordMatch> _bruteforceMatches;
    std::vector<std::pair<double, double>> _metricTerms;  // l! and (10^4)^(l-1), by l
    std::vector<double> _bruteforceGuesses;               // by length
};

}  // namespace

MatchSequence most_guessable_match_sequence(const QString& password, std::vector<PasswordMatch>& matches) {
    return CoveringSearch(password, matches).run();
}

}  // namespace kelvaro::zxcvbn
