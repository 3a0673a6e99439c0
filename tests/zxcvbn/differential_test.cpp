// The library's matchers and covering search against the rules applied literally
// (straightforward_estimator), over generated passwords: every result must be the same to
// the last digit, the chosen sequence included.

#include "straightforward_estimator.h"

#include "zxcvbn/frequency_lists.h"
#include "zxcvbn/matching.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <random>

namespace kelvaro::zxcvbn {
namespace {

// Runs generated passwords through the library and through the literal rules, and compares the two
// results as text. Passwords supplies the input from a seeded generator; describe and
// describeFully flatten a result or a match, nested matches included, into one string, so a single
// comparison covers every field written there. Doubles are printed with 17 significant digits,
// enough to give different values different texts, so not even a last-bit difference is hidden.
// The tests cover whole evaluations, the l33t matcher alone, and words separated by long stretches
// that match nothing.
QString number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return QString::fromLatin1(text);
}

// Calls itself for the base matches of a repeat and puts them in parentheses, so a difference deep
// inside a nested repeat still changes the outer text. An estimate that is not set is written as
// -1, which keeps it distinct from one that is.
QString describeFully(const PasswordMatch& m) {
    QStringList subs;
    for (const auto& [from, to] : m.sub) subs.append(QString(from) + to);
    QStringList base;
    for (const PasswordMatch& b : m.base_matches) base.append(describeFully(b));
    return QStringList{toName(m.pattern),
                       QString::number(m.i),
                       QString::number(m.j),
                       m.token,
                       m.matched_word,
                       QString::number(m.rank),
                       m.dictionary_name,
                       QString::number(m.reversed),
                       QString::number(m.l33t),
                       subs.join(','),
                       m.sub_display,
                       m.graph,
                       QString::number(m.turns),
                       QString::number(m.shifted_count),
                       m.base_token,
                       "(" + base.join(" ") + ")",
                       QString::number(m.repeat_count),
                       m.sequence_name,
                       QString::number(m.sequence_space),
                       QString::number(m.ascending),
                       m.regex_name,
                       m.regex_match,
                       QString::number(m.year),
                       QString::number(m.month),
                       QString::number(m.day),
                       m.separator,
                       number(m.base_guesses),
                       number(m.uppercase_variations),
                       number(m.l33t_variations),
                       number(m.guesses.value_or(-1)),
                       number(m.guesses_log10.value_or(-1))}
        .join('|');
}

QString describe(const Result& result) {
    QStringList parts{QString::number(result.guesses), number(result.guesses_log10), number(result.score),
                      result.feedback.warning, result.feedback.suggestions.join('/')};
    for (const PasswordMatch& match : result.sequence) parts.append(describeFully(match));
    return parts.join('\n');
}

// Passwords of the shapes people type, mixed and varied at random with a fixed seed.
class Passwords {
public:
    // Takes the first 3000 words of each list; mid() stops at the end, so a shorter list gives all
    // its words.
    Passwords() {
        for (const QString& name : frequencyListNames()) {
            const QStringList list = frequency_lists(name);
            _words.append(list.mid(0, 3000));
        }
    }

    // Every thousandth password is long: the literal covering search costs n⁴ on joined words.
    QString next(int k) {
        // The first long password comes at k = 999, then one follows at every further thousand: 20
        // in a run of 20000.
        if (k % 1000 == 999) return _long();
        QString password;
        const int pieces = 1 + _below(3);
        for (int p = 0; p < pieces; ++p) password += _piece();
        // Nested repeats can grow long, so the joined pieces are cut to 80 UTF-16 units. The cut
        // may fall inside a surrogate pair.
        return password.left(80);
    }

    // Gives inputs to about one password in four: a piece of the password itself, a listed word
    // and a fixed name. It draws from the same generator as next(), so a password depends on all
    // the calls before it and not on k alone.
    QStringList userInputs(const QString& password) {
        if (_below(4) != 0) return {};
        // The start may equal the password's size, which gives an empty piece; the + 1 also keeps
        // the bound positive for an empty password.
        return {password.mid(_below(int(password.size()) + 1), 3 + _below(6)), _word(), QStringLiteral("Kelvaro")};
    }

private:
    // Returns a number from 0 to n - 1. n must be positive, since 0 would divide by zero.
    int _below(int n) { return int(_random() % std::uint64_t(n)); }
    QString _word() { return _words[_below(int(_words.size()))]; }

    // Replaces each character found in the table with a chance of two in three. Some replacements
    // are ambiguous, which gives the matcher several readings of one text: 1 can stand for i or l,
    // and 7 for l or t.
    QString _l33t(QString word) {
        static const QString from = QStringLiteral("abcegilostxz");
        // Entry k holds the replacements for character k of the string above, so both must keep
        // the same length and order.
        static const QStringList to = {"4@", "8", "({[<", "3", "69", "1!|", "1|7", "0", "$5", "+7", "%", "2"};
        for (QChar& c : word) {
            const qsizetype at = from.indexOf(c);
            if (at >= 0 && _below(3) != 0) c = to[at][_below(int(to[at].size()))];
        }
        return word;
    }

    QString _cased(QString word) {
        switch (_below(4)) {
            case 0:
                return word.toUpper();
            case 1:
                // An empty word has no first character to write to.
                if (!word.isEmpty()) word[0] = word[0].toUpper();
                return word;
            case 2:
                for (QChar& c : word)
                    if (_below(3) == 0) c = c.toUpper();
                return word;
            default:
                return word;
        }
    }

    QString _date() {
        // The day is drawn without regard to the month, so impossible dates such as 31 February
        // occur too. Years run from 1900 to 2059.
        const int day = 1 + _below(31), month = 1 + _below(12), year = 1900 + _below(160);
        const QString separator = QStringList{"", "", "/", "-", ".", "_", " ", "\\"}[_below(8)];
        // Two times in three the year has four digits; otherwise it has two, padded with a zero,
        // so 1907 becomes 07.
        const QString y = _below(3) ? QString::number(year) : QString::number(year % 100).rightJustified(2, '0');
        // The width is 1 or 2: day 5 gives 5 or 05, while 12 stays 12 because a longer text is not
        // shortened.
        const QString d = QString::number(day).rightJustified(_below(2) + 1, '0');
        const QString m = QString::number(month).rightJustified(_below(2) + 1, '0');
        return _below(2) ? d + separator + m + separator + y : y + separator + m + separator + d;
    }

    QString _walk() {
        static const QStringList rows{"`1234567890-=",    "qwertyuiop[]\\", "asdfghjkl;'",  "zxcvbnm,./",
                                      "1qaz2wsx3edc4rfv", "azertyuiop^$",   "qsdfghjklmù",  "wxcvbn,;:!",
                                      "789456123",        "/*-+9630.",      "',.pyfgcrl",   "aoeuidhtns-",
                                      "!@#$%^&*()_+",     "QWERTYUIOP{}|",  "&é\"'(-è_çà)="};
        const QString& row = rows[_below(int(rows.size()))];
        // Every row needs at least three characters to keep the bound positive. The last possible
        // start is size - 3, so a walk has at least three keys; mid() shortens one that would run
        // past the end of the row.
        const int start = _below(int(row.size()) - 2);
        QString walk = row.mid(start, 3 + _below(8));
        if (_below(3) == 0) std::reverse(walk.begin(), walk.end());
        return walk;
    }

    QString _sequence() {
        static const QString starts = QStringLiteral("aAzZ019mK5αж");
        char16_t c = starts[_below(int(starts.size()))].unicode();
        // Steps run from -5 to 5. Step 0 repeats one character, and a falling sequence can leave
        // the printable range: nine characters down from 0 by 5 end at code 8.
        const int step = _below(11) - 5;
        QString sequence;
        for (int k = 2 + _below(8); k > 0; --k, c = char16_t(c + step)) sequence.append(QChar(c));
        return sequence;
    }

    QString _odd() {
        static const QStringList odd{
            "é", "à", "ç", "ß", "Ω", "ж", "😀", "\n", "\r\n", "\t", " ", QString(QChar(0xD800)), QString(QChar(0x2028)),
            "€", "§", "²", "İ", "ǅ"};
        QString text;
        // Joins one to three entries. The emoji and the "\r\n" entry take two UTF-16 units each,
        // so the text can have up to six.
        for (int k = 1 + _below(3); k > 0; --k) text += odd[_below(int(odd.size()))];
        return text;
    }

    QString _piece() {
        // Plain words and l33t words have two of the twelve cases each, and every other kind has
        // one.
        switch (_below(12)) {
            case 0:
            case 1:
                return _word();
            case 2:
                return _cased(_word());
            case 3:
            case 4:
                return _l33t(_word());
            case 5:
                return _date();
            case 6:
                return _walk();
            case 7:
                return _sequence();
            case 8:
                // Calls itself, so a repeat may contain repeats. Only one draw in twelve goes a
                // level deeper, which keeps the nesting short.
                return _piece().repeated(2 + _below(3));
            case 9:
                return _odd();
            case 10:
                return QString::number(_below(100000));
            default: {
                QString random;
                // Codes 0x21 to 0x7E: printable ASCII without the space, which the random text in
                // _long() does include.
                for (int k = 1 + _below(8); k > 0; --k) random.append(QChar(char16_t(0x21 + _below(94))));
                return random;
            }
        }
    }

    // Up to 400 characters: joined words, repeated walks, or (rarely) random printable text.
    QString _long() {
        const int length = 60 + _below(341);
        QString text;
        // Drawn once for the whole text: one in five is random characters, two in five are mixed
        // pieces, and two in five are words, about a quarter of them in l33t form.
        const int kind = _below(5);
        while (text.size() < length) {
            if (kind == 0) {
                text.append(QChar(char16_t(0x20 + _below(95))));
            } else if (kind < 3) {
                text += _piece();
            } else {
                text += _below(4) ? _word() : _l33t(_word());
            }
        }
        // The last piece usually overshoots the length and is cut.
        return text.left(length);
    }

    // Each object starts from the same seed, so the passwords of one test do not depend on which
    // other tests ran.
    std::mt19937_64 _random{20261214};
    QStringList _words;
};

TEST(Differential, FastMatchingAndCoveringAgreeWithTheRulesAppliedLiterally) {
    Passwords passwords;
    // One estimator serves every password, so a result that depended on an earlier evaluation
    // would show up as a difference from the literal rules.
    Zxcvbn estimator;
    int differences = 0;
    constexpr int count = 20000;
    for (int k = 0; k < count && differences < 5; ++k) {
        const QString password = passwords.next(k);
        const QStringList userInputs = passwords.userInputs(password);
        const bool special = k % 7 == 0;
        const QString fast = describe(estimator.evaluate(password, userInputs, std::nullopt, special));
        const QString literal = describe(straightforward::evaluate(password, userInputs, special));
        if (fast != literal) {
            ++differences;
            ADD_FAILURE() << "password #" << k << " " << password.toStdString() << "\nfast:\n"
                          << fast.toStdString() << "\nliteral:\n"
                          << literal.toStdString();
        }
    }
}

// The l33t matcher walks the dictionaries once for all substitution maps; a scan of the
// translated text per map finds each word once per map that reads it, and so must the walk.
TEST(Differential, L33tMatchesAreThoseOfOneScanPerSubstitutionMap) {
    Passwords passwords;
    int differences = 0;
    // Steps of 7 keep the run short and still reach three long passwords, at k = 5999, 12999 and
    // 19999. No user inputs are drawn here, so the same k gives another password than in the test
    // above.
    for (int k = 0; k < 20000 && differences < 5; k += 7) {
        const QString password = passwords.next(k);
        QStringList fast, literal;
        for (const PasswordMatch& match : l33t_match(password)) fast.append(describeFully(match));
        for (const PasswordMatch& match : straightforward::l33t_match(password, RANKED_DICTIONARIES()))
            literal.append(describeFully(match));
        // The lists are compared in order and with their duplicates, so a word found through two
        // maps must appear twice on both sides.
        if (fast != literal) {
            ++differences;
            ADD_FAILURE() << "password #" << k << " " << password.toStdString() << "\nfast:\n"
                          << fast.join('\n').toStdString() << "\nliteral:\n"
                          << literal.join('\n').toStdString();
        }
    }
}

// A text that nothing matches: no repeated block (a square-free word over three symbols, from
// the Thue–Morse sequence), no run of keys or of characters, no word.
QString matchless(int length) {
    static const QString symbols = QStringLiteral("#&~");
    QString text;
    int ones = 0;
    // Appends one symbol at each n with an even number of one bits, chosen by how many odd n came
    // since the last one. n = 1 and 2 are odd and 3 is even, giving symbol 2, "~"; then 4 is odd
    // and 5 even, giving "&"; 6 is even at once, giving "#". Three odd n never follow each other
    // in the Thue–Morse sequence, so the index stays within the three symbols.
    for (unsigned n = 1; text.size() < length; ++n) {
        if (std::popcount(n) % 2 == 0) {
            text.append(symbols[ones]);
            ones = 0;
        } else {
            ++ones;
        }
    }
    return text;
}

// Words hundreds of characters apart: the cheapest covering holds stretches of hundreds of
// characters after a word.
TEST(Differential, LongStretchesBetweenWordsAgreeWithTheRulesAppliedLiterally) {
    // The texts have 308, 282 and 300 characters, far beyond the 80 of an ordinary generated
    // password. They cover a long stretch at the end, between two words, and after a word that
    // itself follows a short stretch.
    const QStringList passwords{
        QStringLiteral("password") + matchless(300),
        QStringLiteral("dragon") + matchless(270) + QStringLiteral("monkey"),
        matchless(20) + QStringLiteral("sunshine") + matchless(265) + QStringLiteral("letmein"),
    };
    Zxcvbn estimator;
    for (const QString& password : passwords) {
        SCOPED_TRACE(password.toStdString());
        EXPECT_EQ(describe(estimator.evaluate(password, {})).toStdString(),
                  describe(straightforward::evaluate(password, {}, false)).toStdString());
    }
}

}  // namespace
}  // namespace kelvaro::zxcvbn
