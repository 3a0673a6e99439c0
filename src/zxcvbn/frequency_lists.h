#pragma once
// The shipped word lists and the process-wide ranked dictionaries built from them.

#include "zxcvbn/ranked_dictionary.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kelvaro::zxcvbn {

// The names of the shipped lists, in the order the matcher visits them.
const std::vector<QString>& frequencyListNames();

// frequency_lists: the words of one shipped list, most common first (empty for an
// unknown name). Each call reads the embedded data again; the estimator itself uses
// RANKED_DICTIONARIES.
QStringList frequency_lists(const QString& name);

// RANKED_DICTIONARIES: the seven shipped lists, then "user_inputs". The shipped lists are
// built at first use and shared by every thread; "user_inputs" is the calling thread's own.
const RankedDictionaries& RANKED_DICTIONARIES();

// Installs the (already lower-cased) user inputs as "user_inputs", the first with rank 1.
void set_user_input_dictionary(const QStringList& userInputs);
// The same with the inputs as the user typed them, lowered here.
void set_user_input_dictionary_lowering(const QStringList& userInputs);

}  // namespace kelvaro::zxcvbn
