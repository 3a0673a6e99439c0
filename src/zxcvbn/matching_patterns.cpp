// Repeat, sequence, year and date matchers. Their expressions are scanned by hand over
// UTF-16 code units, with the semantics of a backtracking engine on these expressions.

#include "zxcvbn/matching.h"
#include "zxcvbn/scoring.h"
#include "zxcvbn/text_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kelvaro::zxcvbn {

namespace {

bool sameUnits(QStringView text, qsizetype a, qsizetype b, qsizetype length) {
    // The views compare by content, so equal blocks match wherever they lie. The callers check
    // beforehand that both blocks fit in the text, since a block cut short at the end would
    // compare as a shorter one.
    return text.mid(a, length) == text.mid(b, length);
}

// How many times the block [start, start + length) repeats right after itself.
qsizetype repetitionsAfter(QStringView text, qsizetype start, qsizetype length) {
    // The bound covers the block itself, the copies counted so far and the next one. For "abababa"
    // with start 0 and length 2, blocks at 2 and 4 match, then 8 units would exceed 7, so the
    // result is 2.
    qsizetype count = 0;
    while (start + (count + 2) * length <= text.size() && sameUnits(text, start, start + (count + 1) * length, length))
        ++count;
    return count;
}

// A start of -1 tells the caller that nothing repeats; the two lengths are then 0.
struct RepeatFound {
    qsizetype start = -1;
    qsizetype length = 0;      // of the whole match
    qsizetype baseLength = 0;  // of group 1
};

// The first match of "(.+)\1+" (greedy) or "(.+?)\1+" (lazy) in the text: the first start
// where some block is followed by a copy of itself; the longest or shortest such block,
// then as many copies as follow. "." excludes line terminators. Both kinds find the same
// start: a search known to find one may begin there (from).
RepeatFound findRepeat(QStringView text, bool greedy, qsizetype from = 0) {
    const qsizetype n = text.size();
    qsizetype terminator = -1;  // the first line terminator from start on, or n
    for (qsizetype start = from; start + 2 <= n; ++start) {
        // The terminator position is kept between starts and searched again once start has passed
        // it, so the text is not rescanned for each start.
        if (terminator < start)
            for (terminator = start; terminator < n && !isLineTerminator(text[terminator].unicode());) ++terminator;
        // The block may neither reach a terminator nor take more than half of what is left, since
        // a copy has to follow it. When start stands on a terminator this gives 0 and the start is
        // skipped.
        const qsizetype longest = std::min(terminator - start, (n - start) / 2);
        if (longest < 1) continue;
        for (qsizetype step = 0; step < longest; ++step) {
            // Greedy tries lengths from longest down to 1 and lazy from 1 up, so the first length
            // that fits is the one each kind wants.
            const qsizetype length = greedy ? longest - step : step + 1;
            // Comparing the first unit of both blocks rejects most lengths cheaply before the
            // whole blocks are compared.
            if (text[start] != text[start + length] || !sameUnits(text, start, start + length, length)) continue;
            return {start, length * (1 + repetitionsAfter(text, start, length)), length};
        }
    }
    return {};
}

// Group 1 of "^(.+?)\1+$" on a text made of repeated blocks: the shortest block that
// repeats at least twice to fill it exactly.
qsizetype shortestPeriod(QStringView text) {
    // Lengths that do not divide n cannot fill the text and are skipped. For "aabaab", 1 and 2
    // fail on comparison and 3 fits. Without a shorter period the whole text counts as its own
    // block, so n is returned.
    const qsizetype n = text.size();
    for (qsizetype length = 1; length <= n / 2; ++length) {
        if (n % length != 0) continue;
        bool periodic = true;
        for (qsizetype k = length; k < n && periodic; k += length) periodic = sameUnits(text, 0, k, length);
        if (periodic) return length;
    }
    return n;
}

// Both ends are inclusive. The character class is tested on the whole token, so a run that crosses
// classes, such as "YZ[", falls through to "unicode".
PasswordMatch sequenceMatchOf(const QString& password, int i, int j, int delta) {
    PasswordMatch match;
    match.pattern = Pattern::sequence;
    match.i = i;
    match.j = j;
    match.token = password.mid(i, j - i + 1);
    auto all = [&](auto predicate) {
        return std::all_of(match.token.begin(), match.token.end(), [&](QChar c) { return predicate(c.unicode()); });
    };
    if (all(isAsciiLower)) {
        match.sequence_name = QStringLiteral("lower");
        match.sequence_space = 26;
    } else if (all(isAsciiUpper)) {
        match.sequence_name = QStringLiteral("upper");
        match.sequence_space = 26;
    } else if (all(isAsciiDigit)) {
        match.sequence_name = QStringLiteral("digits");
        match.sequence_space = 10;
    } else {
        match.sequence_name = QStringLiteral("unicode");
        match.sequence_space = 26;
    }
    // A delta of 0 does not arrive here, because sequence_match filters it out; the sign alone
    // gives the direction.
    match.ascending = delta > 0;
    return match;
}

// After a hit the scan jumps past all four units, which keeps matches apart: in "191998" it
// reports "1919" at 0 and does not see the "1998" that starts at 2. After a miss it moves one
// unit.
std::vector<std::pair<qsizetype, qsizetype>> scanRecentYears(QStringView text) {
    std::vector<std::pair<qsizetype, qsizetype>> found;
    qsizetype at = 0;
    while (at + 4 <= text.size()) {
        const char16_t a = text[at].unicode(), b = text[at + 1].unicode(), c = text[at + 2].unicode(),
                       d = text[at + 3].unicode();
        const bool year = (a == u'1' && b == u'9' && isAsciiDigit(c) && isAsciiDigit(d)) ||
                          (a == u'2' && b == u'0' && (c == u'0' || c == u'1') && isAsciiDigit(d));
        if (year) {
            found.emplace_back(at, 4);
            at += 4;
        } else {
            ++at;
        }
    }
    return found;
}

// The input must consist of ASCII digits. The date code passes at most four of them, so the value
// stays within 9999 and cannot overflow.
int decimal(QStringView digits) {
    int value = 0;
    for (QChar c : digits) value = value * 10 + (c.unicode() - u'0');
    return value;
}

qsizetype digitRun(QStringView text, qsizetype from) {
    qsizetype end = from;
    while (end < text.size() && isAsciiDigit(text[end].unicode())) ++end;
    return end - from;
}

bool isDateSeparator(char16_t c) {
    return isRegexWhitespace(c) || c == u'/' || c == u'\\' || c == u'_' || c == u'.' || c == u'-';
}

// "^(\d{1,4})([\s/\\_.-])(\d{1,2})\2(\d{1,4})$": digits and separators never overlap,
// so the token splits in exactly one way.
bool splitSeparatedDate(QStringView token, int& a, QChar& separator, int& b, int& c) {
    const qsizetype first = digitRun(token, 0);
    // The size test also protects the read of token[first] below, because a token of digits alone
    // has no separator to look at.
    if (first < 1 || first > 4 || first >= token.size()) return false;
    separator = token[first];
    if (!isDateSeparator(separator.unicode())) return false;
    const qsizetype second = digitRun(token, first + 1);
    const qsizetype secondSeparator = first + 1 + second;
    if (second < 1 || second > 2 || secondSeparator >= token.size() || token[secondSeparator] != separator)
        return false;
    const qsizetype third = digitRun(token, secondSeparator + 1);
    // The third run must end exactly at the end of the token. In "1.4.2015" the second separator
    // is at 3 and the last run has 4 digits, so 3 + 1 + 4 equals the size 8.
    if (third < 1 || third > 4 || secondSeparator + 1 + third != token.size()) return false;
    a = decimal(token.mid(0, first));
    b = decimal(token.mid(first + 1, second));
    c = decimal(token.mid(secondSeparator + 1));
    return true;
}

// The pair is (day, month). Day first wins when both readings fit: (5, 7) is day 5 of month 7,
// while (7, 25) fails that test and becomes day 25 of month 7.
std::optional<std::pair<int, int>> map_ints_to_dm(int x, int y) {
    if (1 <= x && x <= 31 && 1 <= y && y <= 12) return std::pair{x, y};
    if (1 <= y && y <= 31 && 1 <= x && x <= 12) return std::pair{y, x};
    return std::nullopt;
}

PasswordMatch dateMatchOf(const QString& password, int i, int j, const QString& separator, const DayMonthYear& date) {
    PasswordMatch match;
    match.pattern = Pattern::date;
    match.i = i;
    match.j = j;
    match.token = password.mid(i, j - i + 1);
    match.separator = separator;
    match.year = date.year;
    match.month = date.month;
    match.day = date.day;
    return match;
}

}  // namespace

const std::vector<NamedRegex>& REGEXEN() {
    static const std::vector<NamedRegex> regexen{{QStringLiteral("recent_year"), scanRecentYears}};
    return regexen;
}

std::vector<PasswordMatch> repeat_match(const QString& password) {
    std::vector<PasswordMatch> matches;
    // Counts in units of the password, while the results of findRepeat count from the start of
    // rest; last is added back when the match is filled in.
    qsizetype last = 0;
    while (last < password.size()) {
        const QStringView rest = QStringView(password).mid(last);
        const RepeatFound greedy = findRepeat(rest, true);
        if (greedy.start < 0) break;
        const RepeatFound lazy = findRepeat(rest, false, greedy.start);
        RepeatFound chosen;
        QString baseToken;
        // Neither kind is enough alone. On "aabaab" greedy covers 6 units and lazy only "aa", so
        // greedy wins with the base "aab". On "aaaaa" greedy covers 4 units and lazy all 5, so
        // lazy wins. A tie goes to lazy, whose block is already the shortest.
        if (greedy.length > lazy.length) {
            chosen = greedy;
            const QStringView text = rest.mid(greedy.start, greedy.length);
            baseToken = text.left(shortestPeriod(text)).toString();
        } else {
            chosen = lazy;
            baseToken = rest.mid(lazy.start, lazy.baseLength).toString();
        }
        PasswordMatch match;
        match.pattern = Pattern::repeat;
        match.i = int(last + chosen.start);
        match.j = int(match.i + chosen.length - 1);
        match.token = rest.mid(chosen.start, chosen.length).toString();
        // The base token is matched and scored as a password of its own, which may find repeats
        // again. This ends because a base is at most half as long as its match.
        MatchLists baseMatches = omnimatch_lists(baseToken, L33tRepeats::firstMapOnly);
        MatchSequence base = most_guessable_match_sequence(baseToken, baseMatches);
        match.base_token = baseToken;
        match.base_guesses = double(base.guesses);
        match.base_matches = std::move(base.sequence);
        // The base length divides the match length, so the quotient is a whole number and rounding
        // only guards the floating-point division.
        match.repeat_count = int(std::lround(double(chosen.length) / double(baseToken.size())));
        // Must be read before the match is moved away. Continuing after the match keeps repeats
        // from overlapping and leaves the list in order.
        last = match.j + 1;
        matches.push_back(std::move(match));
    }
    return matches;
}

std::vector<PasswordMatch> sequence_match(const QString& password) {
    std::vector<PasswordMatch> matches;
    const int n = int(password.size());
    // Besides having no sequence, such a password would leave lastDelta empty, and it is
    // dereferenced after the loop.
    if (n <= 1) return matches;
    auto update = [&](int i, int j, int delta) {
        // A run of two characters counts only with a step of 1 or -1; longer runs may step by up
        // to 5 either way. A step of 0 is refused, so equal characters are not a sequence.
        if ((j - i > 1 || std::abs(delta) == 1) && std::abs(delta) >= 1 && std::abs(delta) <= 5)
            matches.push_back(sequenceMatchOf(password, i, j, delta));
    };
    int i = 0;
    std::optional<int> lastDelta;
    for (int k = 1; k < n; ++k) {
        const int delta = int(password[k].unicode()) - int(password[k - 1].unicode());
        if (!lastDelta) lastDelta = delta;
        if (delta == *lastDelta) continue;
        update(i, k - 1, *lastDelta);
        // The character where the step changes belongs to both runs. "ace98" has steps 2, 2, -44,
        // -1: "ace" is kept, "e9" is refused and "98" is kept.
        i = k - 1;
        lastDelta = delta;
    }
    // The last run has no change of step to close it, so it is reported here.
    update(i, n - 1, *lastDelta);
    return matches;
}

std::vector<PasswordMatch> regex_match(const QString& password, const std::vector<NamedRegex>& regexen) {
    std::vector<PasswordMatch> matches;
    for (const NamedRegex& regex : regexen) {
        for (auto [start, length] : regex.scan(password)) {
            PasswordMatch match;
            match.pattern = Pattern::regex;
            match.i = int(start);
            match.j = int(start + length - 1);
            match.token = password.mid(start, length);
            match.regex_name = regex.name;
            match.regex_match = match.token;
            matches.push_back(std::move(match));
        }
    }
    // Each scan yields its own matches in order, but those of several expressions can interleave.
    return sorted(std::move(matches));
}

std::optional<DayMonthYear> map_ints_to_dmy(int a, int b, int c) {
    // The middle number is not tried as the year, so it has to serve as a day or a month.
    if (b > 31 || b <= 0) return std::nullopt;
    int over12 = 0, over31 = 0, under1 = 0;
    for (int value : {a, b, c}) {
        if ((value > 99 && value < 1000) || value > 2050) return std::nullopt;
        over31 += value > 31;
        over12 += value > 12;
        under1 += value <= 0;
    }
    // Two numbers above 31 leave no day and month, three above 12 leave no month, and two that are
    // zero leave at most one usable number.
    if (over31 >= 2 || over12 == 3 || under1 >= 2) return std::nullopt;
    const std::pair<int, std::pair<int, int>> yearSplits[] = {{c, {a, b}}, {a, {b, c}}};
    for (const auto& [year, rest] : yearSplits) {
        if (year < 1000 || year > 2050) continue;
        auto dm = map_ints_to_dm(rest.first, rest.second);
        // A four-digit year settles the reading: if the other two numbers make no day and month,
        // the date is refused rather than read differently.
        if (!dm) return std::nullopt;
        return DayMonthYear{year, dm->second, dm->first};
    }
    if (auto dm = map_ints_to_dm(a, b)) return DayMonthYear{c > 50 ? c + 1900 : c + 2000, dm->second, dm->first};
    return std::nullopt;
}

std::vector<PasswordMatch> date_match(const QString& password) {
    // The row is the token length minus 4. A pair {k, l} cuts before positions k and l, so {4, 5}
    // splits six digits into 4, 1 and 1.
    static const std::vector<std::vector<std::pair<int, int>>> splits{
        {{1, 2}, {2, 3}},                  // 4 digits
        {{1, 3}, {2, 3}},                  // 5
        {{1, 2}, {2, 4}, {4, 5}},          // 6
        {{1, 3}, {2, 3}, {4, 5}, {4, 6}},  // 7
        {{2, 4}, {4, 6}},                  // 8
    };
    std::vector<PasswordMatch> matches;
    const int n = int(password.size());
    const QStringView text(password);
    for (int i = 0; i <= n - 4; ++i) {
        // The tokens from i made of digits only: as long as the digits that start there.
        int digits = 0;
        while (digits < 8 && i + digits < n && isAsciiDigit(text[i + digits].unicode())) ++digits;
        for (int j = i + 3; j <= i + 7 && j < n && j - i < digits; ++j) {
            const QStringView token = text.mid(i, j - i + 1);
            std::optional<DayMonthYear> best;
            int bestDistance = 0;
            for (auto [k, l] : splits[size_t(token.size() - 4)]) {
                auto date =
                    map_ints_to_dmy(decimal(token.mid(0, k)), decimal(token.mid(k, l - k)), decimal(token.mid(l)));
                if (!date) continue;
                const int distance = std::abs(date->year - REFERENCE_YEAR());
                // Several splits can give a date, and the year nearest to the reference wins; on a
                // tie the earlier split stays. "121387" reads as year 1387, 1987 or 1213, and
                // against a reference of 2020 the distance 33 of 1987 is the smallest.
                if (!best || distance < bestDistance) {
                    best = date;
                    bestDistance = distance;
                }
            }
            if (best) matches.push_back(dateMatchOf(password, i, j, QString(), *best));
        }
    }
    for (int i = 0; i <= n - 6; ++i) {
        if (!isAsciiDigit(text[i].unicode())) continue;  // a separated date starts with a digit
        // Separated tokens have 6 to 10 characters, as in "1/1/91" and "2015/12/31".
        for (int j = i + 5; j <= i + 9 && j < n; ++j) {
            int a, b, c;
            QChar separator;
            if (!splitSeparatedDate(text.mid(i, j - i + 1), a, separator, b, c)) continue;
            if (auto date = map_ints_to_dmy(a, b, c))
                matches.push_back(dateMatchOf(password, i, j, QString(separator), *date));
        }
    }
    // Drops dates that lie within another: in "2015_06_04" the tail "15_06_04" is also a date but
    // is covered by the whole. Two matches cannot share both ends and so remove each other,
    // because each loop adds at most one per range and a token is either digits alone or has
    // separators.
    std::vector<PasswordMatch> kept;
    for (size_t m = 0; m < matches.size(); ++m) {
        bool inside = false;
        for (size_t other = 0; other < matches.size() && !inside; ++other)
            inside = other != m && matches[other].i <= matches[m].i && matches[other].j >= matches[m].j;
        if (!inside) kept.push_back(std::move(matches[m]));
    }
    return sorted(std::move(kept));
}

}  // namespace kelvaro::zxcvbn
