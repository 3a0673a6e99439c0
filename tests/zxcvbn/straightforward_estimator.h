#pragma once
// The estimator's rules applied literally, as a yardstick for the library's faster matching
// and covering search: every substring of every translated password is looked up, every
// bruteforce start is tried against every sequence length.

#include "zxcvbn/ranked_dictionary.h"
#include "zxcvbn/scoring.h"
#include "zxcvbn/zxcvbn.h"

namespace kelvaro::zxcvbn::straightforward {

std::vector<PasswordMatch> dictionary_match(const QString& password, const RankedDictionaries& dictionaries);
std::vector<PasswordMatch> reverse_dictionary_match(const QString& password, const RankedDictionaries& dictionaries);
std::vector<PasswordMatch> l33t_match(const QString& password, const RankedDictionaries& dictionaries);
std::vector<PasswordMatch> omnimatch(const QString& password);
MatchSequence most_guessable_match_sequence(const QString& password, std::vector<PasswordMatch>& matches);
Result evaluate(const QString& password, const QStringList& userInputs, bool requireSpecialCharacters);

}  // namespace kelvaro::zxcvbn::straightforward
