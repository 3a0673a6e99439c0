#pragma once
// Guess estimates of single matches and the cheapest covering of a password by them.

#include "zxcvbn/password_match.h"

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace kelvaro::zxcvbn {

// The current local calendar year, read once at first use.
int REFERENCE_YEAR();
// Statistics of the "qwerty" and "keypad" graphs, computed at first use.
double KEYBOARD_STARTING_POSITIONS();
double KEYBOARD_AVERAGE_DEGREE();
double KEYPAD_STARTING_POSITIONS();
double KEYPAD_AVERAGE_DEGREE();

// ln(x) / ln(10).
double log10(double x);
// Nearest integer, halves away from zero; 2^63 and above (and infinity) give INT64_MAX.
std::int64_t roundGuesses(double estimate);
// Binomial coefficient in real arithmetic.
double nCk(double n, double k);

struct MatchSequence {
    double g = 1;  // the estimate itself
    std::int64_t guesses = 1;
    double guesses_log10 = 0;
    std::vector<PasswordMatch> sequence;  // in password order
};

// The covering of the whole password with the fewest guesses. The matches (any order)
// receive their estimates.
MatchSequence most_guessable_match_sequence(const QString& password, std::vector<PasswordMatch>& matches);
// The same over the matches of several lists, as if they were one list in that order.
MatchSequence most_guessable_match_sequence(const QString& password, std::span<std::vector<PasswordMatch>> lists);

// The estimate of one match, cached in it (with its log10).
double estimate_guesses(PasswordMatch& match, const QString& password);

double uppercase_variations(const PasswordMatch& match);
double l33t_variations(const PasswordMatch& match);
double spatial_guesses(const PasswordMatch& match);

}  // namespace kelvaro::zxcvbn
