/*
 * Runs one password through matching, the covering search, scoring and feedback, each step feeding
 * the next.
 */
#include "zxcvbn/zxcvbn.h"

#include "zxcvbn/frequency_lists.h"
#include "zxcvbn/matching.h"
#include "zxcvbn/scoring.h"

namespace kelvaro::zxcvbn {

namespace {

// Shifts each threshold up a little: 1004 guesses still score 0, 1005 score 1.
constexpr double delta = 5;

double scoreOf(double guesses) {
    if (guesses < 1e3 + delta) return 0;
    if (guesses < 1e6 + delta) return 1;
    if (guesses < 1e8 + delta) return 2;
    if (guesses < 1e10 + delta) return 3;
    return 4;
}

}  // namespace

Result Zxcvbn::evaluate(const QString& password, const QStringList& userInputs,
                        const std::optional<FeedbackTranslation>& feedbackTranslations,
                        bool requireSpecialCharacters) const {
    // Comes before matching, so that the words of this call are the ones in force.
    set_user_input_dictionary_lowering(userInputs);

    // The covering search files the matches by end and start: the lists need no merging.
    MatchLists lists = omnimatch_lists(password, L33tRepeats::firstMapOnly);
    MatchSequence best = most_guessable_match_sequence(password, lists);

    Result result;
    result.guesses = best.guesses;
    result.guesses_log10 = best.guesses_log10;
    result.sequence = std::move(best.sequence);
    result.score = scoreOf(double(result.guesses));
    // Reads the sequence from result, since best.sequence has been moved from.
    result.feedback = get_feedback(result.score, result.sequence, feedbackTranslations, requireSpecialCharacters);
    return result;
}

}  // namespace kelvaro::zxcvbn
