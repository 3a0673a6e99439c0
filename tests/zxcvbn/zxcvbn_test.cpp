// evaluate: score and feedback as a caller sees them.

#include "zxcvbn/frequency_lists.h"
#include "zxcvbn/zxcvbn.h"

#include <gtest/gtest.h>

namespace kelvaro::zxcvbn {
namespace {

// Default-constructed, so it holds the English texts. Expectations name its fields, so rewording a
// text in the library breaks no test.
const FeedbackTranslation en;

// The feedback texts are process-wide: every test starts and ends with the English ones.
class Evaluate : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Passing texts explicitly is what installs them: a call without them keeps whatever an
    // earlier call left. A throwaway estimator and an empty password are enough, since only that
    // side effect matters.
    static void reset() { Zxcvbn().evaluate(QString(), {}, FeedbackTranslation()); }

    Zxcvbn estimator;
};

TEST_F(Evaluate, EmptyPassword) {
    Result result = estimator.evaluate(QString());
    EXPECT_EQ(result.guesses, 1);
    EXPECT_EQ(result.guesses_log10, 0);
    EXPECT_TRUE(result.sequence.empty());
    EXPECT_EQ(result.score, 0);
    EXPECT_EQ(result.feedback, (Feedback{"", {en.useAFewWords, en.noNeedForSymbols}}));
    // The last argument says that special characters are required. Telling the user that symbols
    // are not needed would then contradict the caller's rule, so that suggestion must go while the
    // other stays.
    result = estimator.evaluate(QString(), {}, std::nullopt, true);
    EXPECT_EQ(result.feedback, (Feedback{"", {en.useAFewWords}}));
}

TEST_F(Evaluate, CommonPasswords) {
    Result result = estimator.evaluate(QStringLiteral("password"));
    // A password covered by a single match costs that match's guesses plus one: rank 2 gives 2 + 1
    // = 3.
    EXPECT_EQ(result.guesses, 3);
    EXPECT_EQ(result.score, 0);
    EXPECT_EQ(result.feedback, (Feedback{en.veryCommonPassword, {en.addAnotherWord}}));
    result = estimator.evaluate(QStringLiteral("Password"));
    // The capital first letter doubles the word's guesses before the one is added: 2 × 2 + 1 = 5.
    EXPECT_EQ(result.guesses, 5);
    EXPECT_EQ(result.feedback, (Feedback{en.veryCommonPassword, {en.addAnotherWord, en.capitalization}}));
}

TEST_F(Evaluate, ScoreFollowsTheGuessThresholds) {
    // One password for each score from 0 to 4. For iloveyou123 the sum is 5000 + 10000 = 15000
    // guesses, which scores 1, while 1001 guesses still score 0.
    struct Case {
        QString password;
        double score;
    } cases[] = {
        {QStringLiteral("1qaz2wsx3edc"), 0},  // rank 1000: 1001 guesses
        {QStringLiteral("iloveyou123"), 1},   // 2 × 50 × 50 + 10^4
        {QStringLiteral("zcxvbnmlkj"), 2},
        {QStringLiteral("hello world"), 3},
        {QStringLiteral("correcthorsebatterystaple"), 4},
    };
    for (const Case& c : cases) EXPECT_EQ(estimator.evaluate(c.password).score, c.score) << c.password.toStdString();
    EXPECT_DOUBLE_EQ(estimator.evaluate(QStringLiteral("1qaz2wsx3edc")).guesses_log10, std::log10(1001.0));
}

TEST_F(Evaluate, StrongPasswordsGetNoFeedback) {
    const Result result = estimator.evaluate(QStringLiteral("correcthorsebatterystaple"));
    EXPECT_GE(result.score, 3);
    // A default Feedback has neither a warning nor a suggestion.
    EXPECT_EQ(result.feedback, Feedback());
}

TEST_F(Evaluate, FeedbackOfTheLongestMatch) {
    // Each row expects the warning, then the suggestions, with addAnotherWord first. An empty
    // warning is an expectation too: the dates, for example, bring suggestions alone.
    struct Case {
        QString password;
        Feedback feedback;
    } cases[] = {
        {QStringLiteral("qwertyuiop[]"), {en.shortKeyboardPatterns, {en.addAnotherWord, en.longerKeyboardPattern}}},
        {QStringLiteral("xyzxyz"), {en.repeatsAreEasy, {en.addAnotherWord}}},
        {QStringLiteral("jklmno"), {en.sequencesAreEasy, {en.addAnotherWord}}},
        {QStringLiteral("2015_06_04"), {"", {en.addAnotherWord, en.avoidDates}}},
        {QStringLiteral("2011"), {"", {en.addAnotherWord, en.avoidDates}}},
        {QStringLiteral("battery"), {en.wordByItself, {en.addAnotherWord}}},
        {QStringLiteral("Smith"), {en.namesAreEasy, {en.addAnotherWord, en.capitalization}}},
        {QStringLiteral("iloveyou123"), {en.similarToCommonPassword, {en.addAnotherWord}}},
        {QStringLiteral("drowssap"), {en.similarToCommonPassword, {en.addAnotherWord, en.reversedWords}}},
        {QStringLiteral("p4$$w0rd"), {en.similarToCommonPassword, {en.addAnotherWord, en.predictableSubstitutions}}},
        {QStringLiteral("SOLEIL"), {"", {en.addAnotherWord, en.capitalization}}},  // French list: no warning
        {QStringLiteral("§"), {"", {en.addAnotherWord, en.useAFewWords, en.noNeedForSymbols}}},
    };
    for (const Case& c : cases) {
        const Result result = estimator.evaluate(c.password);
        EXPECT_EQ(result.feedback, c.feedback) << c.password.toStdString();
    }
    EXPECT_EQ(estimator.evaluate(QStringLiteral("§"), {}, std::nullopt, true).feedback,
              (Feedback{"", {en.addAnotherWord, en.useAFewWords}}));
}

TEST_F(Evaluate, AKeyboardWalkWithinMoreStillWarnsOfTheWalk) {
    const Result result = estimator.evaluate(QStringLiteral("zxcvbnm,./8"));
    // With a single match the password would be a plain keyboard walk, and the test would say
    // nothing about choosing the match that feedback is drawn from.
    ASSERT_GT(result.sequence.size(), 1u);
    EXPECT_EQ(result.feedback, (Feedback{en.shortKeyboardPatterns, {en.addAnotherWord, en.longerKeyboardPattern}}));
}

TEST_F(Evaluate, TranslationsStayCurrentUntilReplaced) {
    QStringList texts = en.texts();
    // A prefix on every text makes each differ from its English one, so a text left in English
    // would fail the comparison.
    for (QString& text : texts) text.prepend(QStringLiteral("FR "));
    const FeedbackTranslation fr = FeedbackTranslation::fromTexts(texts);
    Result result = estimator.evaluate(QStringLiteral("password"), {}, fr);
    EXPECT_EQ(result.feedback, (Feedback{fr.veryCommonPassword, {fr.addAnotherWord}}));
    result = Zxcvbn().evaluate(QStringLiteral("password"));  // another estimator, no texts given
    EXPECT_EQ(result.feedback, (Feedback{fr.veryCommonPassword, {fr.addAnotherWord}}));
}

TEST_F(Evaluate, UserInputsAreKnownWordsInLowerCase) {
    Result result = estimator.evaluate(QStringLiteral("kelvaro"), {"Kelvaro", "Dupont", "example.com"});
    EXPECT_EQ(result.guesses, 2);
    EXPECT_EQ(result.score, 0);
    // Stops the test here on failure, because the next lines index the first element.
    ASSERT_EQ(result.sequence.size(), 1u);
    EXPECT_EQ(result.sequence[0].dictionary_name, QStringLiteral("user_inputs"));
    EXPECT_EQ(result.sequence[0].rank, 1);
    EXPECT_EQ(result.feedback, (Feedback{"", {en.addAnotherWord}}));
    // The next call's inputs replace them.
    result = estimator.evaluate(QStringLiteral("kelvaro"));
    EXPECT_GT(result.guesses, 1000);
    // Inputs equal to an earlier call's are installed again when the dictionary changed meanwhile.
    estimator.evaluate(QStringLiteral("kelvaro"), {"Kelvaro"});
    // Empties the dictionary without going through the estimator. If the estimator merely compared
    // the new inputs with its own last ones, it would skip the installation and the guesses would
    // exceed 1000 instead of being 2.
    set_user_input_dictionary({});
    EXPECT_EQ(estimator.evaluate(QStringLiteral("kelvaro"), {"Kelvaro"}).guesses, 2);
}

TEST_F(Evaluate, AnyInputGivesAValidResult) {
    for (const QString& password : {QStringLiteral(" "), QString(QChar(0xDC00)), QStringLiteral("\t\n"),
                                    QStringLiteral("😀😀😀"), QString(200, QChar(u'é'))}) {
        const Result result = estimator.evaluate(password);
        EXPECT_GE(result.guesses, 1);
        EXPECT_GE(result.score, 0);
        EXPECT_LE(result.score, 4);
        EXPECT_FALSE(result.sequence.empty());
        EXPECT_EQ(result.sequence.front().i, 0);
        // Positions count UTF-16 units, as QString::size() does: three emoji are six units, so the
        // last match must end at 5.
        EXPECT_EQ(result.sequence.back().j, password.size() - 1);
    }
}

}  // namespace
}  // namespace kelvaro::zxcvbn
