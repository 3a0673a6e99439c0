#pragma once
// Feedback: one warning and a few suggestions, all taken from the 15 replaceable texts.

#include "zxcvbn/password_match.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kelvaro::zxcvbn {

// The 15 texts, in their fixed order; the English ones are the defaults.
struct FeedbackTranslation {
    QString useAFewWords = QStringLiteral("Use a few words, avoid common phrases.");
    QString noNeedForSymbols = QStringLiteral("No need for symbols, digits, or uppercase letters.");
    QString addAnotherWord = QStringLiteral("Add another word or two. Uncommon words are better.");
    QString shortKeyboardPatterns = QStringLiteral("Short keyboard patterns are easy to guess.");
    QString longerKeyboardPattern = QStringLiteral("Use a longer keyboard pattern with more turns.");
    QString repeatsAreEasy = QStringLiteral("Repeats like \"aaa\" or \"abcabcabc\" are easy to guess.");
    QString sequencesAreEasy = QStringLiteral("Sequences like abc or 6543 are easy to guess.");
    QString avoidDates = QStringLiteral("Avoid dates and years, especially when they are associated with you.");
    QString veryCommonPassword = QStringLiteral("This is a very common password.");
    QString similarToCommonPassword = QStringLiteral("This is similar to a commonly used password.");
    QString wordByItself = QStringLiteral("A word by itself is easy to guess.");
    QString namesAreEasy = QStringLiteral("Common names and surnames are easy to guess.");
    QString capitalization = QStringLiteral("Capitalization doesn't help very much.");
    QString reversedWords = QStringLiteral("Reversed words aren't much harder to guess.");
    QString predictableSubstitutions =
        QStringLiteral("Predictable substitutions like '@' instead of 'a' don't help very much.");

    static constexpr int count = 15;
    // From 15 texts in the record's order (missing ones keep their English default).
    static FeedbackTranslation fromTexts(const QStringList& texts);
    QStringList texts() const;

    bool operator==(const FeedbackTranslation&) const = default;
};

struct Feedback {
    QString warning;  // "" when there is none
    QStringList suggestions;

    bool operator==(const Feedback&) const = default;
};

// A record passed here becomes the current one for every later call.
Feedback get_feedback(double score, const std::vector<PasswordMatch>& sequence,
                      const std::optional<FeedbackTranslation>& feedbackTranslations, bool requireSpecialCharacters);

}  // namespace kelvaro::zxcvbn
