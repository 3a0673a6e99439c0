#pragma once
// One pattern found inside a password. Matchers fill the fields of their kind; the
// guess estimation adds its estimate fields later (unset ones stay at their defaults).

#include <QChar>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace kelvaro::zxcvbn {

enum class Pattern { dictionary, spatial, repeat, sequence, regex, date, bruteforce };

// "dictionary", "spatial", … as the estimator names the kinds.
QString toName(Pattern pattern);

struct PasswordMatch {
    Pattern pattern = Pattern::bruteforce;
    // First and last position (inclusive), in UTF-16 code units.
    int i = 0;
    int j = 0;
    QString token;

    // dictionary
    QString matched_word;
    int rank = 0;
    QString dictionary_name;
    bool reversed = false;
    bool l33t = false;
    std::vector<std::pair<QChar, QChar>> sub;  // l33t character → letter, in table order
    QString sub_display;

    // spatial
    QString graph;
    int turns = 0;
    int shifted_count = 0;

    // repeat
    QString base_token;
    std::vector<PasswordMatch> base_matches;
    int repeat_count = 0;

    // sequence
    QString sequence_name;
    int sequence_space = 0;
    bool ascending = false;

    // regex
    QString regex_name;
    QString regex_match;  // the whole match (equal to the token)

    // date
    int year = 0;
    int month = 0;
    int day = 0;
    QString separator;

    // Filled by the estimation. base_guesses: the rank of a dictionary match, the
    // estimate of the repeated block of a repeat match.
    double base_guesses = 0;
    double uppercase_variations = 0;
    double l33t_variations = 0;
    std::optional<double> guesses;
    std::optional<double> guesses_log10;
};

// Orders by i, then j; matches with the same span keep their order.
std::vector<PasswordMatch> sorted(std::vector<PasswordMatch> matches);

}  // namespace kelvaro::zxcvbn
