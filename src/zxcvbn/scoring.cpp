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

// By the stretch's length: the covering search asks for every length, without a match.
double bruteforce_guesses(qsizetype length) {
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

double repeat_guesses(const PasswordMatch& match) {
    return match.base_guesses * match.repeat_count;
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
    if (word.isEmpty() || ALL_LOWER.matches(word)) return 1;
    if (START_UPPER.matches(word) || END_UPPER.matches(word) || ALL_UPPER.matches(word)) return 2;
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
            estimate = bruteforce_guesses(match.token.size());
            break;
        case Pattern::dictionary:
            estimate = dictionary_guesses(match);
            break;
        case Pattern::spatial:
            estimate = spatial_guesses(match);
            break;
        case Pattern::repeat:
            estimate = repeat_guesses(match);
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
          _stretchGuesses(_lease.scratch->stretchGuesses),
          _follows(_lease.scratch->follows),
          _followsUpTo(_lease.scratch->followsUpTo),
          _byKey(_lease.scratch->byKey),
          _far(_lease.scratch->far) {
        // The tables keep their memory from one search to the next on this thread.
        if (_rows.size() < size_t(_n)) _rows.resize(size_t(_n));
        for (int k = 0; k < _n; ++k) _rows[size_t(k)].cells.clear();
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
            _bruteforceEstimates.push_back(bruteforce_guesses(length));
        _stretchGuesses.resize(size_t(_n) + 1);
        for (int length = 1; length <= _n; ++length)
            _stretchGuesses[size_t(length)] =
                std::max(_bruteforceEstimates[size_t(length)], minimumGuesses(length, _n));
        _follows.clear();
        _followsUpTo.resize(size_t(_n));
        for (std::vector<KeyedFollow>& keyed : _byKey) keyed.clear();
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
        int longest = 0;  // the longest sequence held so far
        for (int k = 0; k < _n; ++k) {
            Row& row = _rows[size_t(k)];
            // No sequence ending at k is longer than one of an earlier row plus one.
            row.cellOf.assign(size_t(longest) + 2, -1);
            row.cheapestUpTo.assign(size_t(longest) + 2, std::numeric_limits<double>::quiet_NaN());
            for (PasswordMatch* match : _byEnd[size_t(k)]) {
                if (match->i == 0) {
                    _offer(row, 1, match, 0, estimate_guesses(*match, _password));
                    continue;
                }
                // Rows before k never change while k is being filled.
                const std::vector<Cell>& previousCells = _rows[size_t(match->i - 1)].cells;
                if (previousCells.empty()) continue;
                const double guesses = estimate_guesses(*match, _password);
                for (const Cell& previous : previousCells)
                    _offer(row, previous.l + 1, match, match->i, guesses * previous.pi);
            }
            _bruteforceUpdate(k);
            _noteFollows(k);
            for (const Cell& cell : row.cells) longest = std::max(longest, cell.l);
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
        double pi;
        double g;
        PasswordMatch* match;  // null for a bruteforce stretch, made only if the sequence is chosen
        int l;
        int start;
        // A stretch never follows a stretch.
        bool stretch;
        bool isStretch() const { return stretch; }
    };
    // The sequences ending at one position: cells in the order their lengths were entered,
    // the cell of each length, and the cheapest metric of each length or less. The tables by
    // length reach the longest length a sequence ending there can have.
    struct Row {
        std::vector<Cell> cells;
        std::vector<int> cellOf;           // by l: index in cells, -1 for none
        std::vector<double> cheapestUpTo;  // by l: NaN while none is held
    };
    // A sequence that a bruteforce stretch may follow: its product, its length and where it ends.
    struct Follow {
        double pi;
        int l;
        int position;
    };
    // A follow by log10(pi) − position: a stretch from position + 1 to k multiplies pi by
    // 10^(k − position).
    struct KeyedFollow {
        double key;
        std::uint32_t index;  // in the follows
    };
    struct Scratch {
        std::vector<Row> rows;
        std::vector<std::vector<PasswordMatch*>> byEnd;
        std::vector<std::pair<double, double>> metricTerms;  // l! and (10^4)^(l-1), by l
        std::vector<double> log10Factorials;                 // log10(l!), by l
        std::vector<double> bruteforceEstimates;             // by length
        std::vector<double> stretchGuesses;                  // by length, in this password
        std::vector<Follow> follows;                         // by position, then cell
        std::vector<std::size_t> followsUpTo;                // by position: where its follows end
        std::vector<std::vector<KeyedFollow>> byKey;         // by length, in a long password
        std::vector<std::uint32_t> far;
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

    double _bruteforceGuesses(qsizetype length) const { return _stretchGuesses[size_t(length)]; }

    const Cell* _cellAt(int k, int l) const {
        const Row& row = _rows[size_t(k)];
        return l < int(row.cellOf.size()) && row.cellOf[size_t(l)] >= 0 ? &row.cells[size_t(row.cellOf[size_t(l)])]
                                                                        : nullptr;
    }

    // The cheapest metric among sequences of length l or less ending at k; NaN for none
    // (an estimate may be infinite, and an infinite sequence is still a sequence).
    double _cheapestUpTo(int k, int l) const {
        const std::vector<double>& cheapest = _rows[size_t(k)].cheapestUpTo;
        return cheapest[size_t(std::min(l, int(cheapest.size()) - 1))];
    }

    // The sequence of l parts with product pi ending at k, the last one (the match, or a
    // stretch when null) starting at `start`: kept unless a sequence of that length or shorter
    // ending at k is at least as cheap.
    void _offer(Row& row, int l, PasswordMatch* match, int start, double pi) {
        const double g = _metricTerms[size_t(l)].first * pi + _metricTerms[size_t(l)].second;
        if (row.cheapestUpTo[size_t(l)] <= g) return;
        _store(row, l, match, start, pi, g);
    }

    void _store(Row& row, int l, PasswordMatch* match, int start, double pi, double g) {
        const Cell cell{pi, g, match, l, start, !match || match->pattern == Pattern::bruteforce};
        if (int& at = row.cellOf[size_t(l)]; at >= 0) {
            row.cells[size_t(at)] = cell;
        } else {
            at = int(row.cells.size());
            row.cells.push_back(cell);
        }
        std::vector<double>& cheapest = row.cheapestUpTo;
        // Held values never rise with the length, and stand after the lengths with none (NaN):
        // from the first one no greater than g, none changes.
        for (std::size_t m = size_t(l); m < cheapest.size() && !(cheapest[m] <= g); ++m) cheapest[m] = g;
    }

    // Bruteforce stretches from every start i to k; a stretch only follows a non-bruteforce
    // match, and is tried for every length held at i − 1, in the order of i and then of that
    // row: the sequences that a stretch may follow are kept in that order, in one table. A try
    // that is not kept changes nothing: past a few hundred positions, those of the sequences
    // that may be kept are found by their keys (see _farTries), and the nearer ones are all tried.
    void _bruteforceUpdate(int k) {
        Row& row = _rows[size_t(k)];
        // The stretch of the whole, first.
        _offer(row, 1, nullptr, 0, _bruteforceGuesses(k + 1));
        // As _offer makes them, without the call for the many that are not kept; the tables
        // read are not reallocated while k is filled.
        const Follow* follows = _follows.data();
        const double* guesses = _stretchGuesses.data();
        const std::pair<double, double>* terms = _metricTerms.data();
        const double* cheapest = row.cheapestUpTo.data();
        const auto tryAfter = [&](const Follow& follow) {
            const int l = follow.l + 1;
            const double pi = guesses[k - follow.position] * follow.pi;
            const double g = terms[l].first * pi + terms[l].second;
            if (cheapest[l] <= g) return;
            _store(row, l, nullptr, follow.position + 1, pi, g);
        };
        std::size_t near = 0;
        if (const int far = k - nearPositions; far > 0) {
            near = _followsUpTo[size_t(far) - 1];
            for (const std::uint32_t f : _farTries(row, k, near)) tryAfter(follows[f]);
        }
        for (std::size_t f = near, end = k >= 1 ? _followsUpTo[size_t(k) - 1] : 0; f < end; ++f) tryAfter(follows[f]);
    }

    // Of the follows before `near`, in their order, those whose key is below the bound of
    // their length (see _bound): metrics only fall while k is filled, so one whose key is not
    // below it cannot be kept.
    const std::vector<std::uint32_t>& _farTries(const Row& row, int k, std::size_t near) {
        std::vector<std::uint32_t>& tries = _far;
        tries.clear();
        for (std::size_t l = 1; l < _byKey.size() && l + 1 < row.cheapestUpTo.size(); ++l) {
            const double bound = _bound(row, k, int(l));
            for (const KeyedFollow& follow : _byKey[l]) {
                if (!(follow.key < bound)) break;
                if (follow.index < near) tries.push_back(follow.index);
            }
        }
        std::sort(tries.begin(), tries.end());
        return tries;
    }

    // For the tries at k after a sequence of length l, a bound of their keys: a sequence whose
    // key is not below it cannot be cheaper than what k holds of length l + 1 or less. The
    // try's metric is (l + 1)! × pi × 10^(k − position) + 10^(4l), in which the first term
    // must stay below the room that the cheapest held leaves above the second one (an infinite
    // cheapest leaves the room of the largest finite number: a try whose metric overflows is
    // no cheaper). The room is taken generously (two units in the last place of the cheapest,
    // for the rounding of the try's sum), with a margin for the rounding of the logarithms and
    // products: a few too many tries cost nothing, one too few would change the result.
    double _bound(const Row& row, int k, int l) const {
        constexpr double largest = std::numeric_limits<double>::max();
        const double cheapest = std::min(row.cheapestUpTo[size_t(l) + 1], largest);
        const double room =
            std::min((cheapest - _metricTerms[size_t(l) + 1].second) + std::fabs(cheapest) * 0x1p-51, largest);
        if (!(room > 0)) return -std::numeric_limits<double>::infinity();
        return std::log10(room) - _log10Factorials[size_t(l) + 1] - k + 1e-6;
    }

    // Row k is final: its sequences that a stretch may follow, in its order, and in a long
    // password also filed by length and key.
    void _noteFollows(int k) {
        const std::vector<Cell>& cells = _rows[size_t(k)].cells;
        for (const Cell& cell : cells) {
            if (cell.isStretch()) continue;
            if (_n > nearPositions) {
                if (_byKey.size() <= size_t(cell.l)) _byKey.resize(size_t(cell.l) + 1);
                std::vector<KeyedFollow>& keyed = _byKey[size_t(cell.l)];
                const KeyedFollow follow{std::log10(cell.pi) - k, std::uint32_t(_follows.size())};
                keyed.insert(std::upper_bound(keyed.begin(), keyed.end(), follow,
                                              [](const KeyedFollow& a, const KeyedFollow& b) { return a.key < b.key; }),
                             follow);
            }
            _follows.push_back({cell.pi, cell.l, k});
        }
        _followsUpTo[size_t(k)] = _follows.size();
    }

    // The follows up to this many positions before k are all tried; farther ones, only when
    // their keys allow.
    static constexpr int nearPositions = 256;

    Lease _lease;
    const QString& _password;
    int _n;
    std::vector<Row>& _rows;  // the first _n are this search's
    std::vector<std::vector<PasswordMatch*>>& _byEnd;
    std::vector<std::pair<double, double>>& _metricTerms;
    std::vector<double>& _log10Factorials;
    std::vector<double>& _bruteforceEstimates;
    std::vector<double>& _stretchGuesses;
    std::vector<Follow>& _follows;
    std::vector<std::size_t>& _followsUpTo;
    std::vector<std::vector<KeyedFollow>>& _byKey;
    std::vector<std::uint32_t>& _far;
};

}  // namespace

MatchSequence most_guessable_match_sequence(const QString& password, std::vector<PasswordMatch>& matches) {
    return CoveringSearch(password, std::span(&matches, 1)).run();
}

MatchSequence most_guessable_match_sequence(const QString& password, std::span<std::vector<PasswordMatch>> lists) {
    return CoveringSearch(password, lists).run();
}

}  // namespace kelvaro::zxcvbn
