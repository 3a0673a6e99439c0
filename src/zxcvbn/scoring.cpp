#include "zxcvbn/scoring.h"

#include "zxcvbn/adjacency_graphs.h"
#include "zxcvbn/text_rules.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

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
    // A token with no capital A–Z is its own lower case, and one with any is not.
    if (word.isEmpty() || matchesAllLower(word)) return 1;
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
    thread_local std::u16string lowered;
    lowered.resize(std::size_t(match.token.size()));
    lowerSameLengthTo(reinterpret_cast<const char16_t*>(match.token.utf16()), match.token.size(), lowered.data());
    for (const auto& [subbed, unsubbed] : match.sub) {
        const double s = double(std::count(lowered.begin(), lowered.end(), subbed.unicode()));
        const double u = double(std::count(lowered.begin(), lowered.end(), unsubbed.unicode()));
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
    CoveringSearch(const QString& password, std::span<std::vector<PasswordMatch>> lists)
        : _password(password),
          _n(int(password.size())),
          _rows(_lease.scratch->rows),
          _byEnd(_lease.scratch->byEnd),
          _metricTerms(_lease.scratch->metricTerms),
          _log10Factorials(_lease.scratch->log10Factorials),
          _bruteforceEstimates(_lease.scratch->bruteforceEstimates),
          _follows(_lease.scratch->follows),
          _tries(_lease.scratch->tries),
          _ordered(_lease.scratch->ordered),
          _firsts(_lease.scratch->firsts) {
        // The tables keep their memory from one search to the next on this thread.
        if (_rows.size() < size_t(_n)) _rows.resize(size_t(_n));
        for (int k = 0; k < _n; ++k) {
            Row& row = _rows[size_t(k)];
            row.cells.clear();
            row.cellOf.clear();
            row.cheapestUpTo.clear();
        }
        if (_byEnd.size() < size_t(_n)) _byEnd.resize(size_t(_n));
        for (int k = 0; k < _n; ++k) _byEnd[size_t(k)].clear();
        // The search asks for these for every candidate: compute each once.
        if (_metricTerms.empty()) _metricTerms.resize(1);
        for (int l = int(_metricTerms.size()); l <= _n + 1; ++l)
            _metricTerms.emplace_back(factorial(l), std::pow(minGuessesBeforeGrowingSequence, l - 1));
        if (_log10Factorials.empty()) _log10Factorials.resize(1);
        for (int l = int(_log10Factorials.size()); l <= _n + 1; ++l)
            _log10Factorials.push_back(std::log10(_metricTerms[size_t(l)].first));
        if (_bruteforceEstimates.empty()) _bruteforceEstimates.resize(1);
        for (int length = int(_bruteforceEstimates.size()); length <= _n; ++length)
            _bruteforceEstimates.push_back(bruteforceEstimate(length));
        if (_follows.size() < size_t(_n) + 2) _follows.resize(size_t(_n) + 2);
        for (int l = 0; l < _n + 2; ++l) _follows[size_t(l)].clear();
        for (std::vector<PasswordMatch>& matches : lists)
            for (PasswordMatch& match : matches)
                if (match.j >= 0 && match.j < _n && match.i >= 0 && match.i <= match.j)
                    _byEnd[size_t(match.j)].push_back(&match);
        for (int k = 0; k < _n; ++k) {
            auto& list = _byEnd[size_t(k)];
            // Stable, by start: the lists are short.
            for (std::size_t a = 1; a < list.size(); ++a)
                for (std::size_t b = a; b > 0 && list[b]->i < list[b - 1]->i; --b) std::swap(list[b], list[b - 1]);
        }
    }

    MatchSequence run() {
        MatchSequence result;
        if (_n == 0) return result;
        for (int k = 0; k < _n; ++k) {
            for (PasswordMatch* match : _byEnd[size_t(k)]) {
                if (match->i == 0) {
                    _update(match, 1);
                } else {
                    // Rows before k never change while k is being filled.
                    for (const Cell& previous : _rows[size_t(match->i - 1)].cells) _update(match, previous.l + 1);
                }
            }
            _bruteforceUpdate(k);
            _noteFollows(k);
        }
        const std::vector<Cell>& last = _rows[size_t(_n - 1)].cells;
        const Cell* best = &last.front();
        for (const Cell& cell : last)
            if (cell.g < best->g) best = &cell;
        result.g = best->g;
        int k = _n - 1;
        int l = best->l;
        // The sequence of the best cell holds l matches: filled from the end.
        result.sequence.resize(size_t(std::max(l, 0)));
        while (k >= 0) {
            const Cell& cell = *_cellAt(k, l);
            if (cell.match) {
                result.sequence[size_t(l - 1)] = *cell.match;
            } else {
                PasswordMatch& stretch = result.sequence[size_t(l - 1)];
                stretch.pattern = Pattern::bruteforce;
                stretch.i = cell.start;
                stretch.j = k;
                stretch.token = _password.mid(cell.start, k - cell.start + 1);
                stretch.guesses = _bruteforceGuesses(k - cell.start + 1);
                stretch.guesses_log10 = log10(*stretch.guesses);
            }
            k = cell.start - 1;
            --l;
        }
        result.guesses = roundGuesses(result.g);
        result.guesses_log10 = log10(result.g);
        return result;
    }

private:
    struct Cell {
        int l;
        PasswordMatch* match;  // null for a bruteforce stretch, made only if the sequence is chosen
        int start;
        double pi;
        double g;
        // A stretch never follows a stretch.
        bool isStretch() const { return !match || match->pattern == Pattern::bruteforce; }
    };
    // The sequences ending at one position: cells in the order their lengths were entered,
    // the cell of each length, and the cheapest metric of each length or less.
    struct Row {
        std::vector<Cell> cells;
        std::vector<int> cellOf;           // by l: index in cells, -1 for none
        std::vector<double> cheapestUpTo;  // by l, up to the longest length held
    };
    // A sequence that a bruteforce stretch may follow, ordered by log10(pi) − position: a
    // stretch from position + 1 to k multiplies pi by 10^(k − position).
    struct Follow {
        double key;
        int position;
    };
    struct Scratch {
        std::vector<Row> rows;
        std::vector<std::vector<PasswordMatch*>> byEnd;
        std::vector<std::pair<double, double>> metricTerms;  // l! and (10^4)^(l-1), by l
        std::vector<double> log10Factorials;                 // log10(l!), by l
        std::vector<double> bruteforceEstimates;             // by length
        std::vector<std::vector<Follow>> follows;            // by length
        std::vector<std::pair<int, int>> tries, ordered;
        std::vector<int> firsts;
    };
    // The calling thread's tables; a search within a search (a repeated block) takes others.
    struct Lease {
        Lease() {
            if (inUse() == pool().size()) pool().push_back(std::make_unique<Scratch>());
            scratch = pool()[inUse()++].get();
        }
        ~Lease() { --inUse(); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        static std::vector<std::unique_ptr<Scratch>>& pool() {
            thread_local std::vector<std::unique_ptr<Scratch>> scratches;
            return scratches;
        }
        static std::size_t& inUse() {
            thread_local std::size_t count = 0;
            return count;
        }
        Scratch* scratch;
    };

    double _bruteforceGuesses(qsizetype length) const {
        return std::max(_bruteforceEstimates[size_t(length)], minimumGuesses(length, _n));
    }

    const Cell* _cellAt(int k, int l) const {
        const Row& row = _rows[size_t(k)];
        return l < int(row.cellOf.size()) && row.cellOf[size_t(l)] >= 0 ? &row.cells[size_t(row.cellOf[size_t(l)])]
                                                                        : nullptr;
    }

    // The cheapest metric among sequences of length l or less ending at k; NaN for none
    // (an estimate may be infinite, and an infinite sequence is still a sequence).
    double _cheapestUpTo(int k, int l) const {
        const std::vector<double>& cheapest = _rows[size_t(k)].cheapestUpTo;
        if (cheapest.empty()) return std::numeric_limits<double>::quiet_NaN();
        return cheapest[size_t(std::min(l, int(cheapest.size()) - 1))];
    }

    // The product and metric of the sequence of l matches ending with one estimated at
    // `guesses` that starts at i; false when a sequence of that length or shorter ending
    // at k is at least as cheap.
    bool _candidate(int i, int k, int l, double guesses, double& pi, double& g) const {
        pi = guesses;
        if (l > 1) pi *= _cellAt(i - 1, l - 1)->pi;
        g = _metricTerms[size_t(l)].first * pi + _metricTerms[size_t(l)].second;
        return !(_cheapestUpTo(k, l) <= g);
    }

    void _store(int k, int l, PasswordMatch* match, int start, double pi, double g) {
        Row& row = _rows[size_t(k)];
        if (int(row.cellOf.size()) <= l) row.cellOf.resize(size_t(l) + 1, -1);
        if (row.cellOf[size_t(l)] >= 0) {
            row.cells[size_t(row.cellOf[size_t(l)])] = Cell{l, match, start, pi, g};
        } else {
            row.cellOf[size_t(l)] = int(row.cells.size());
            row.cells.push_back(Cell{l, match, start, pi, g});
        }
        std::vector<double>& cheapest = row.cheapestUpTo;
        if (int(cheapest.size()) <= l)
            cheapest.resize(size_t(l) + 1,
                            cheapest.empty() ? std::numeric_limits<double>::quiet_NaN() : cheapest.back());
        // Held values never rise with the length, and stand after the lengths with none (NaN):
        // from the first one no greater than g, none changes.
        for (std::size_t m = size_t(l); m < cheapest.size(); ++m) {
            if (cheapest[m] <= g) break;
            cheapest[m] = g;
        }
    }

    void _update(PasswordMatch* match, int l) {
        double pi, g;
        const double guesses = estimate_guesses(*match, _password);
        if (_candidate(match->i, match->j, l, guesses, pi, g)) _store(match->j, l, match, match->i, pi, g);
    }

    // Bruteforce stretches from every start i to k; a stretch only follows a non-bruteforce
    // match, and is tried for every length held at i − 1, in the order of i and then of that
    // row. Metrics only fall while k is filled, so a candidate no cheaper than what k holds
    // before the stretches can never be kept: only the others are tried, in that order. For
    // stretches of two characters or more the estimate is 10^length, so for each length the
    // sequences worth extending are the first ones by key (see Follow).
    void _bruteforceUpdate(int k) {
        _bruteforce(0, k, 1);
        if (_n <= shortPassword) {
            for (int i = 1; i <= k; ++i)
                for (const Cell& previous : _rows[size_t(i - 1)].cells)
                    if (!previous.isStretch()) _bruteforce(i, k, previous.l + 1);
            return;
        }
        std::vector<std::pair<int, int>>& tries = _tries;  // (i, index in the row of i − 1)
        tries.clear();
        if (k >= 1) {
            const Row& previous = _rows[size_t(k - 1)];
            for (int c = 0; c < int(previous.cells.size()); ++c)
                if (!previous.cells[size_t(c)].isStretch()) tries.emplace_back(k, c);
        }
        for (int l = 1; l < _n + 2; ++l) {
            const std::vector<Follow>& follows = _follows[size_t(l)];
            if (follows.empty()) continue;
            const double room = _cheapestUpTo(k, l + 1) - _metricTerms[size_t(l) + 1].second;
            if (!(room > 0)) continue;
            // key < log10(room / (l + 1)!) − k, with a margin for rounding: a few too many
            // tries cost nothing, one too few would change the result.
            const double bound = std::log10(room) - _log10Factorials[size_t(l) + 1] - k + 1e-6;
            for (const Follow& follow : follows) {
                if (!(follow.key < bound)) break;
                if (follow.position <= k - 2)
                    tries.emplace_back(follow.position + 1, _rows[size_t(follow.position)].cellOf[size_t(l)]);
            }
        }
        _orderByStart(tries, k);
        for (auto [i, c] : tries) {
            const Cell& previous = _rows[size_t(i - 1)].cells[size_t(c)];
            _bruteforce(i, k, previous.l + 1);
        }
    }

    // Row k is final: its sequences that a stretch may follow, filed by length and key.
    void _noteFollows(int k) {
        if (_n <= shortPassword) return;
        for (const Cell& cell : _rows[size_t(k)].cells) {
            if (cell.isStretch()) continue;
            std::vector<Follow>& follows = _follows[size_t(cell.l)];
            const Follow follow{std::log10(cell.pi) - k, k};
            follows.insert(std::upper_bound(follows.begin(), follows.end(), follow,
                                            [](const Follow& a, const Follow& b) { return a.key < b.key; }),
                           follow);
        }
    }

    void _bruteforce(int i, int k, int l) {
        const qsizetype length = k - i + 1;
        const double guesses = _bruteforceGuesses(length);
        double pi, g;
        if (!_candidate(i, k, l, guesses, pi, g)) return;
        _store(k, l, nullptr, i, pi, g);
    }

    // Sorts the tries by start, then by cell: a counting sort by start (there are many),
    // then the few of each start by cell.
    void _orderByStart(std::vector<std::pair<int, int>>& tries, int k) {
        std::vector<int>& firsts = _firsts;
        firsts.assign(size_t(k) + 2, 0);
        for (auto [i, c] : tries) ++firsts[size_t(i) + 1];
        for (int i = 1; i <= k + 1; ++i) firsts[size_t(i)] += firsts[size_t(i) - 1];
        std::vector<std::pair<int, int>>& ordered = _ordered;
        ordered.resize(tries.size());
        for (auto entry : tries) ordered[size_t(firsts[size_t(entry.first)]++)] = entry;
        // firsts[i] now ends the tries of start i, each of another cell.
        std::size_t begin = 0;
        for (int i = 0; i <= k; ++i) {
            const std::size_t end = size_t(firsts[size_t(i)]);
            if (end - begin > 1)
                std::sort(ordered.begin() + std::ptrdiff_t(begin), ordered.begin() + std::ptrdiff_t(end),
                          [](const auto& a, const auto& b) { return a.second < b.second; });
            begin = end;
        }
        tries.swap(ordered);
    }

    // Up to this length every stretch is simply tried: filing the sequences costs more.
    static constexpr int shortPassword = 40;

    Lease _lease;
    const QString& _password;
    int _n;
    std::vector<Row>& _rows;  // the first _n are this search's
    std::vector<std::vector<PasswordMatch*>>& _byEnd;
    std::vector<std::pair<double, double>>& _metricTerms;
    std::vector<double>& _log10Factorials;
    std::vector<double>& _bruteforceEstimates;
    std::vector<std::vector<Follow>>& _follows;
    std::vector<std::pair<int, int>>& _tries;
    std::vector<std::pair<int, int>>& _ordered;
    std::vector<int>& _firsts;
};

}  // namespace

MatchSequence most_guessable_match_sequence(const QString& password, std::vector<PasswordMatch>& matches) {
    return CoveringSearch(password, std::span(&matches, 1)).run();
}

MatchSequence most_guessable_match_sequence(const QString& password, std::span<std::vector<PasswordMatch>> lists) {
    return CoveringSearch(password, lists).run();
}

}  // namespace kelvaro::zxcvbn
