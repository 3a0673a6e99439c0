// The estimator against a table computed by a second, independent implementation of its
// rules (golden/reference_estimator.py): guesses, score, the chosen sequence with each
// part's estimate, and feedback.

#include "zxcvbn/scoring.h"
#include "zxcvbn/zxcvbn.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace kelvaro::zxcvbn {
namespace {

// Evaluates each password of a precomputed table and compares the result with the expected values.
// Each row of the included table fills one GoldenCase in field order, so the fields and the table
// must change together. The test turns every match of the chosen sequence into text with describe,
// whose format must equal the table's strings character for character. Feedback is stored as text
// numbers and looked up in the English texts, which the test selects before the first case.
struct GoldenCase {
    const char* password;
    std::vector<const char*> userInputs;
    bool requireSpecialCharacters;
    long long guesses;
    double guessesLog10;
    int score;
    std::vector<const char*> sequence;
    int warning;  // feedback text number, 0 for none
    std::vector<int> suggestions;
};

const GoldenCase goldenCases[] = {
#include "golden/golden_cases.inc"
};

// Seventeen significant digits give different doubles different texts, so the guesses of each
// match are compared exactly.
QString number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return QString::fromLatin1(text);
}

// One match written as the reference script writes it.
QString describe(const PasswordMatch& match) {
    // Every match starts with its pattern, its range and its guesses, with -1 for guesses that are
    // not set; the switch then adds what is particular to the pattern.
    QString text = QStringLiteral("%1 %2-%3 g=%4")
                       .arg(toName(match.pattern))
                       .arg(match.i)
                       .arg(match.j)
                       .arg(number(match.guesses.value_or(-1)));
    switch (match.pattern) {
        case Pattern::dictionary:
            text += QStringLiteral(" %1:%2 r=%3").arg(match.dictionary_name, match.matched_word).arg(match.rank);
            if (match.reversed) text += QStringLiteral(" reversed");
            if (match.l33t) text += QStringLiteral(" l33t[%1]").arg(match.sub_display);
            break;
        case Pattern::spatial:
            text += QStringLiteral(" %1 t=%2 s=%3").arg(match.graph).arg(match.turns).arg(match.shifted_count);
            break;
        case Pattern::repeat: {
            QStringList inner;
            // The base matches are written by the same function, so a repeat within a repeat is
            // spelled out to the innermost match.
            for (const PasswordMatch& base : match.base_matches) inner.append(describe(base));
            text += QStringLiteral(" base=%1 x%2 (%3)")
                        .arg(match.base_token)
                        .arg(match.repeat_count)
                        .arg(inner.join(" + "));
            break;
        }
        case Pattern::sequence:
            text += QStringLiteral(" %1 %2").arg(match.sequence_name, match.ascending ? "up" : "down");
            break;
        case Pattern::regex:
            text += QStringLiteral(" %1").arg(match.regex_name);
            break;
        case Pattern::date:
            text += QStringLiteral(" %1-%2-%3 sep='%4'")
                        .arg(match.year)
                        .arg(match.month)
                        .arg(match.day)
                        .arg(match.separator);
            break;
        case Pattern::bruteforce:
            break;
    }
    return text;
}

TEST(Golden, EvaluateAgreesWithTheReferenceImplementation) {
    // The table avoids years far from now; outside these years it must be regenerated.
    ASSERT_GE(REFERENCE_YEAR(), 2024);
    ASSERT_LE(REFERENCE_YEAR(), 2035);
    const QStringList texts = FeedbackTranslation().texts();
    // This choice of language must outlast the temporary estimator: the cases below use new
    // estimators and pass nullopt instead of a translation.
    Zxcvbn().evaluate(QString(), {}, FeedbackTranslation());  // English texts, whatever ran before
    for (const GoldenCase& golden : goldenCases) {
        const QString password = QString::fromUtf8(golden.password);
        SCOPED_TRACE(golden.password);
        QStringList userInputs;
        for (const char* input : golden.userInputs) userInputs.append(QString::fromUtf8(input));
        const Result result = Zxcvbn().evaluate(password, userInputs, std::nullopt, golden.requireSpecialCharacters);

        EXPECT_EQ(result.guesses, golden.guesses);
        // Allows a difference of four units in the last place, unlike the integer guesses above,
        // which must be equal.
        EXPECT_DOUBLE_EQ(result.guesses_log10, golden.guessesLog10);
        EXPECT_EQ(result.score, golden.score);
        QStringList sequence, expectedSequence;
        for (const PasswordMatch& match : result.sequence) sequence.append(describe(match));
        for (const char* match : golden.sequence) expectedSequence.append(QString::fromUtf8(match));
        EXPECT_EQ(sequence, expectedSequence);
        Feedback expected;
        // Text numbers start at 1, so number 1 is texts[0]; 0 leaves the expected warning empty.
        if (golden.warning) expected.warning = texts[golden.warning - 1];
        for (int suggestion : golden.suggestions) expected.suggestions.append(texts[suggestion - 1]);
        EXPECT_EQ(result.feedback, expected);
    }
}

}  // namespace
}  // namespace kelvaro::zxcvbn
