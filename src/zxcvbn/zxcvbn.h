#pragma once
// The strength estimator: patterns, the cheapest covering, a score from 0 to 4 and
// feedback. The user-input dictionary and the current feedback texts belong to the calling
// thread, so estimates on several threads do not meet.

#include "zxcvbn/feedback.h"
#include "zxcvbn/password_match.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace kelvaro::zxcvbn {

struct Result {
    // The estimate rounded half away from zero, held at INT64_MAX from 2^63 on.
    std::int64_t guesses = 1;
    // log10 of the estimate itself; infinite when the estimate overflows a double.
    double guesses_log10 = 0;
    std::vector<PasswordMatch> sequence;
    double score = 0;
    Feedback feedback;
};

class Zxcvbn {
public:
    // userInputs: words the user is known to use; they replace the previous call's.
    // feedbackTranslations, when given, become the current feedback texts for this and
    // every later call. requireSpecialCharacters: the default feedback does not say that
    // symbols, digits and capitals are unneeded.
    Result evaluate(const QString& password, const QStringList& userInputs = {},
                    const std::optional<FeedbackTranslation>& feedbackTranslations = std::nullopt,
                    bool requireSpecialCharacters = false) const;
};

}  // namespace kelvaro::zxcvbn
