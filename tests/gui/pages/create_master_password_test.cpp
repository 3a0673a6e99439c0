// The choice of a new master password: when the two fields match, which rule lines show, what
// a submit returns, and the passphrase proposal.
#include "gui/pages/master_password/create_master_password_view_model.h"

#include "gui/qstring_printer.h"
#include "gui/values/strength_weigher.h"

#include <QCoreApplication>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kelvaro {
namespace {
namespace create_master_password_test {

// Holds what the model passed to its close callback, in order. A list rather than one value, so
// that no call, one call and two calls can be told apart.
struct Closed {
    std::vector<QString> passwords;
};

// The close callback keeps a reference to closed, so the Closed must outlive the model; the tests
// declare it first for that reason. Fields not set here, such as draw, texts and feedback, keep
// their defaults.
CreateMasterPasswordViewModel::Dependencies dependencies(bool requireSpecial, Closed& closed,
                                                         QString locale = QStringLiteral("en")) {
    CreateMasterPasswordViewModel::Dependencies deps;
    deps.title = QStringLiteral("Choose a master password");
    deps.requireSpecialCharacters = requireSpecial;
    deps.locale = std::move(locale);
    deps.close = [&closed](QString password) { closed.passwords.push_back(std::move(password)); };
    return deps;
}

TEST(CreateMasterPassword, TheRepeatShowsAMismatchOnlyOnceItCanNoLongerBecomeEqual) {
    Closed closed;
    CreateMasterPasswordViewModel model(dependencies(false, closed));
    model.setPassword(QStringLiteral("abc1"));
    // The two flags together give three situations: prefix without match is a repeat still being
    // typed, both is a finished one, neither is a real mismatch. Against "abc1", "abc" can still
    // become equal, while "abd" and "abc12" cannot.
    struct Step {
        const char* repeat;
        bool prefix;
        bool match;
    };
    // All steps run on one model, so the flags must be worked out afresh at each change: "abc12"
    // comes right after the match and has to take it back.
    for (const Step& step : std::vector<Step>{{"", true, false},
                                              {"a", true, false},
                                              {"abc", true, false},
                                              {"abc1", true, true},
                                              {"abc12", false, false},
                                              {"abd", false, false}}) {
        SCOPED_TRACE(step.repeat);
        model.setRepeat(QString::fromUtf8(step.repeat));
        EXPECT_EQ(model.state().prefix, step.prefix);
        EXPECT_EQ(model.state().match, step.match);
        EXPECT_EQ(model.canSubmit(), step.match);
    }
    // An empty password never matches, even an empty repeat.
    model.setPassword(QString());
    model.setRepeat(QString());
    EXPECT_FALSE(model.canSubmit());
}

// Weighed on a worker at each change, with no pause to wait out; an estimate that comes back once
// the text has changed again is not shown.
TEST(CreateMasterPassword, TheStrengthFollowsEachChangeAndOnlyTheTextStandingIsShown) {
    // Waiting for the worker only makes sure the estimate is computed. It reaches the model
    // through the event loop, so events must be processed before the state is read.
    const auto weighed = [] {
        StrengthWeigher::waitForTheWorker();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    };
    Closed closed;
    CreateMasterPasswordViewModel model(dependencies(false, closed));
    const QString strong = QStringLiteral("Xk9#mQ2$vL7!pR4@Zt8&wN3*hB6^yD1%cJ5)gF0(sE");
    model.setPassword(strong);
    weighed();
    // strengthOf answers at once for a given text, which makes it the reference for the estimate
    // that came through the worker.
    EXPECT_EQ(model.state().strength, model.strengthOf(strong));
    EXPECT_EQ(model.state().strength.score, 4);

    // Records the score visible at each change signal, so that a stale estimate shown for a moment
    // is caught even if a later one replaces it.
    std::vector<double> shown;
    QObject::connect(&model, &CreateMasterPasswordViewModel::changed,
                     [&] { shown.push_back(model.state().strength.score); });
    model.setPassword(QStringLiteral("password"));
    weighed();
    EXPECT_EQ(model.state().strength, model.strengthOf(QStringLiteral("password")));
    // The strong password's 4 may have been recorded while "password" was still being weighed.
    // Forgetting it here means that a 4 found later can only come from the steps below.
    shown.clear();
    model.setPassword(strong + QStringLiteral("!"));
    StrengthWeigher::waitForTheWorker();  // its estimate waits to be handed back
    // The text changes after the estimate of the strong one is finished but before any event is
    // processed, so that estimate is already out of date when it is delivered.
    model.setPassword(QStringLiteral("password1"));
    weighed();
    EXPECT_EQ(model.state().strength, model.strengthOf(QStringLiteral("password1")));
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 4.0), 0);
}

// The model can be submitted in every case, even with an error showing: the refusal happens inside
// submit(), which then does not call close.
TEST(CreateMasterPassword, RulesRefuseAProPasswordButOnlyAdviseAPersonalOne) {
    struct Case {
        const char* name;
        bool pro;
        QString password;
        QString lines;  // "" when valid
        bool returned;
    };
    // "abcdef" breaks four rules at once: no capital, no digit, no special character, and 6
    // characters where 12 are needed. The whole text is compared, so the order of the lines counts
    // too.
    const QString fourLines = QStringLiteral(
        "You must add at least one uppercase\nYou must add at least one number\nYou must add at least one special "
        "character\nYour password must contain at least 12 characters");
    // "Abcdefgh1!<x" has 12 characters and every required class, so the less-than sign is its only
    // failing. The personal "ab<c" gets the same line but is still returned.
    const std::vector<Case> cases{
        {"pro, six lower-case letters", true, QStringLiteral("abcdef"), fourLines, false},
        {"pro, every class but a less-than sign", true, QStringLiteral("Abcdefgh1!<x"),
         QStringLiteral("Unauthorized character(s) in password: <"), false},
        {"pro, valid", true, QStringLiteral("Abcdefgh1!xy"), QString(), true},
        {"personal, short without digits", false, QStringLiteral("abc"), QString(), true},
        {"personal, less-than sign", false, QStringLiteral("ab<c"),
         QStringLiteral("Unauthorized character(s) in password: <"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Closed closed;
        CreateMasterPasswordViewModel model(dependencies(c.pro, closed));
        model.setPassword(c.password);
        model.setRepeat(c.password);
        EXPECT_EQ(model.state().passwordError.value_or(QString()), c.lines);
        ASSERT_TRUE(model.canSubmit());
        model.submit();
        EXPECT_EQ(closed.passwords, c.returned ? std::vector<QString>{c.password} : std::vector<QString>{});
    }
}

// The two fields still match after the first submit, so it is the submit itself that makes
// canSubmit() false and keeps close from being called twice.
TEST(CreateMasterPassword, ASecondSubmitReturnsNothingMore) {
    Closed closed;
    CreateMasterPasswordViewModel model(dependencies(false, closed));
    model.setPassword(QStringLiteral("same"));
    model.setRepeat(QStringLiteral("same"));
    model.submit();
    model.submit();
    EXPECT_EQ(closed.passwords.size(), 1u);
    EXPECT_FALSE(model.canSubmit());
}

TEST(CreateMasterPassword, TheProposalIsSixWordsOfTheLanguagesListAndTheEstimatorKnowsThem) {
    for (const QString& locale : {QStringLiteral("en"), QStringLiteral("fr")}) {
        SCOPED_TRACE(locale.toStdString());
        Closed closed;
        std::uint32_t next = 0;
        auto deps = dependencies(false, closed, locale);
        // A predictable draw: the counter goes 7, 14, 21 and so on, reduced to stay below bound.
        // It runs on across regenerate(), which therefore gets other numbers than the first
        // proposal did.
        deps.draw = [&next](std::uint32_t bound) { return (next += 7) % bound; };
        CreateMasterPasswordViewModel model(std::move(deps));
        const QString first = model.state().proposal;
        const QStringList words = first.split(QLatin1Char('-'));
        EXPECT_EQ(words.size(), 6);
        for (const auto& word : words) EXPECT_TRUE(Passphrase::wordList(locale).contains(word)) << word.toStdString();
        model.regenerate();
        EXPECT_NE(model.state().proposal, first);

        // The same words rate lower than an unknown text of the same length.
        const QString unknown = QStringLiteral("Qx7#vLp2!zR9@wTb4$kM").left(first.size());
        // A tie is allowed, because six words can reach the highest score as well. The unknown
        // text has 20 characters, and left() returns it whole when the proposal is longer.
        EXPECT_LE(model.estimate(first).score, model.estimate(unknown).score);
    }
    Closed closed;
    CreateMasterPasswordViewModel model(dependencies(false, closed));
    EXPECT_EQ(model.estimate(QString()), model.estimate(QStringLiteral(" ")));
    EXPECT_LT(model.estimate(QStringLiteral("Kelvaro")).score, 2);

    // A change of language rebuilds the estimator with the new language's words: French words
    // rate as on a page opened in French. Two of them, as six rate the highest either way.
    std::uint32_t next = 0;
    // Drawn straight from the French list and not from a model, so the text is French whatever
    // language the model under test has at that moment.
    const QString french = Passphrase::generate(QStringLiteral("fr"), CreateMasterPasswordViewModel::kProposalLength,
                                                [&next](std::uint32_t bound) { return (next += 11) % bound; })
                               .split(QLatin1Char('-'))
                               .mid(0, 2)
                               .join(QLatin1Char('-'));
    // This model gets at construction the same texts, feedback and locale that setTexts gives the
    // other one below, so the two differ only in how they came to French.
    auto frenchDeps = dependencies(false, closed, QStringLiteral("fr"));
    frenchDeps.texts = MasterPasswordValidatorTexts::french();
    frenchDeps.feedback = KelvaroZxcvbn::frenchTranslations();
    const CreateMasterPasswordViewModel openedInFrench(frenchDeps);
    model.setTexts(MasterPasswordValidatorTexts::french(), KelvaroZxcvbn::frenchTranslations(), QStringLiteral("fr"));
    const MasterPasswordStrength after = model.strengthOf(french), expected = openedInFrench.strengthOf(french);
    EXPECT_EQ(after.score, expected.score) << french.toStdString();
    EXPECT_EQ(after, expected);
    // The new language must reach the proposal as well as the estimator, so the next one drawn has
    // to come from the French list.
    model.regenerate();
    for (const auto& word : model.state().proposal.split(QLatin1Char('-')))
        EXPECT_TRUE(Passphrase::wordList(QStringLiteral("fr")).contains(word)) << word.toStdString();
}

// Under the company's rule the proposal is one the page accepts: draw after draw it has a capital,
// a digit and a special character, as the rule shown above the field asks, and a user who types
// it is let through. Its words remain those of a list, the language's when they can meet the
// rule, else English.
TEST(CreateMasterPassword, AProposalUnderTheProRuleMeetsItAtEveryDraw) {
    // Undoes what the rule may add to a word: one final digit, then a capital first letter.
    // "Word7" becomes "Word" and is then looked up as "word" too. The unchanged form is tried
    // first for lists whose own entries start with a capital.
    const auto isWordOf = [](const QString& locale, QString word) {
        word.remove(QRegularExpression(QStringLiteral("[0-9]$")));
        const QStringList& list = Passphrase::wordList(locale);
        return list.contains(word) || list.contains(word.left(1).toLower() + word.mid(1));
    };
    struct Case {
        const char* locale;
        const char* wordsOf;
    };
    // "fr_FR" must find the list of "fr", while "ja_JP" and "zh_TW" must fall back to the English
    // one.
    for (const Case c : {Case{"en", "en"}, Case{"fr_FR", "fr"}, Case{"ja_JP", "en"}, Case{"zh_TW", "en"}}) {
        SCOPED_TRACE(c.locale);
        Closed closed;
        CreateMasterPasswordViewModel model(dependencies(true, closed, QString::fromLatin1(c.locale)));
        // One good draw proves little, as a miss could depend on the words drawn, so many are
        // checked. The assertions stop at the first failure and print that proposal.
        for (int draw = 0; draw < 300; ++draw) {
            const QString proposal = model.state().proposal;
            ASSERT_EQ(masterPasswordValidator(proposal, MasterPasswordValidatorTexts::english(), true), std::nullopt)
                << proposal.toStdString();
            const QStringList words = proposal.split(QLatin1Char('-'));
            ASSERT_EQ(words.size(), 6);
            for (const auto& word : words)
                ASSERT_TRUE(isWordOf(QString::fromLatin1(c.wordsOf), word)) << proposal.toStdString();
            model.regenerate();
        }
        // The loop ends with a regenerate(), so this proposal has not been checked yet; it goes
        // through the same path as a typed password.
        const QString taken = model.state().proposal;
        model.setPassword(taken);
        model.setRepeat(taken);
        model.submit();
        EXPECT_EQ(closed.passwords, std::vector<QString>{taken});
    }
}

}  // namespace create_master_password_test
}  // namespace
}  // namespace kelvaro
