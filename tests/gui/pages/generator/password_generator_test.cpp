// The password generator sheet: the four proposals for a length held to 8..30, and what a pick
// hands back and copies.
#include "gui/pages/generator/password_generator.h"
#include "gui/pages/generator/password_generator_view_model.h"

#include "business_logic/services/password/passphrase.h"
#include "gui/controls/panels.h"
#include "gui/gui_test_support.h"

#include <QLabel>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

namespace kelvaro {
namespace {
namespace password_generator_test {

using namespace testing;

// What the sheet did outside itself.
struct Effects {
    std::vector<QString> closed;
    std::vector<QString> copied;
    std::vector<QString> infos;
    std::vector<QString> errors;
    // Read when a copy is made, so it has to be set before the pick.
    bool copyFails = false;
};

// The callbacks keep a reference to the effects, which therefore must outlive the model built from
// these dependencies. The close callback records the text it receives, so a test can tell a pick
// from a sheet still open.
PasswordGeneratorViewModel::Dependencies dependencies(Effects& effects) {
    PasswordGeneratorViewModel::Dependencies deps;
    deps.locale = QStringLiteral("en");
    deps.copySensitive = [&effects](QString text, PlainCallbacks cb) -> QCoro::Task<void> {
        effects.copied.push_back(text);
        // Exactly one of the two callbacks runs, before the task ends, as the real outcome of a
        // copy would be reported.
        if (effects.copyFails)
            cb.onError();
        else
            cb.onSuccess();
        co_return;
    };
    deps.infoToast = [&effects](QString text) { effects.infos.push_back(text); };
    deps.errorToast = [&effects](QString text) { effects.errors.push_back(text); };
    deps.close = [&effects](QString text) { effects.closed.push_back(text); };
    return deps;
}

// Counts the parts between hyphens. An empty passphrase would count as 1, because split keeps the
// empty part, so the words are also looked up in the word list.
int wordCount(const QString& passphrase) {
    return static_cast<int>(passphrase.split(QLatin1Char('-')).size());
}

// The steps share one model and run in order, each starting from the length the one before it
// left: "plus" gives 9 only because the slider was last held at 8.
TEST(PasswordGenerator, ProposalsFollowTheLengthHeldToEightThroughThirtyButThePinStaysSixDigits) {
    Effects effects;
    PasswordGeneratorViewModel model(dependencies(effects));
    const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    struct Step {
        const char* name;
        std::function<void()> act;
        int length;
        int words;
        // Both flags default to true, so a step names them only at an end of the range: 8 cannot
        // shrink and 30 cannot grow.
        bool canShorten = true;
        bool canLengthen = true;
    };
    // Lengths outside the range are clamped, not refused: 3 becomes 8 and 99 becomes 30. The
    // passphrase follows in words, not characters: 16 gives 10 words, 8 gives 5 and 30 gives 18.
    const std::vector<Step> steps{
        {"opening", [] {}, 16, 10},
        {"slider to 10", [&] { model.setLength(10); }, 10, 6},
        {"slider to 8", [&] { model.setLength(8); }, 8, 5, false},
        {"minus at 8", [&] { model.decrement(); }, 8, 5, false},
        {"slider below the range", [&] { model.setLength(3); }, 8, 5, false},
        {"plus", [&] { model.increment(); }, 9, Passphrase::wordCount(9)},
        {"slider to 29", [&] { model.setLength(29); }, 29, Passphrase::wordCount(29)},
        {"slider above the range", [&] { model.setLength(99); }, 30, 18, true, false},
        {"plus at 30", [&] { model.increment(); }, 30, 18, true, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        const auto& state = model.state();
        EXPECT_EQ(state.length, step.length);
        EXPECT_EQ(state.canShorten(), step.canShorten);
        EXPECT_EQ(state.canLengthen(), step.canLengthen);
        EXPECT_EQ(state.withSpecialCharacters.size(), step.length);
        EXPECT_EQ(state.withoutSpecialCharacters.size(), step.length);
        EXPECT_TRUE(sixDigits.match(state.numericPin).hasMatch()) << state.numericPin.toStdString();
        EXPECT_EQ(wordCount(state.easyToRemember), step.words);
        for (const auto& word : state.easyToRemember.split(QLatin1Char('-')))
            EXPECT_TRUE(Passphrase::wordList(QStringLiteral("en")).contains(word));
    }
    EXPECT_TRUE(effects.closed.empty());
}

TEST(PasswordGenerator, EveryLengthChangeAndRegenerateDrawAllFourAgainButAnUnchangedLengthDoesNot) {
    Effects effects;
    // Held by reference in the draw callback, so it is declared before the model and outlives it.
    std::uint64_t next = 1;
    auto deps = dependencies(effects);
    // A fixed sequence with a long period: a new draw always shows.
    deps.draw = [&next](std::uint32_t bound) {
        // The unsigned arithmetic wraps by definition. The shift drops the 33 low bits and the
        // remainder brings the rest into 0 to bound - 1; bound must not be zero.
        next = next * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>((next >> 33) % bound);
    };
    PasswordGeneratorViewModel model(std::move(deps));
    auto before = model.state();
    // 16 is the opening length, so this call changes nothing and must leave the whole state equal,
    // proposals included.
    model.setLength(16);
    EXPECT_EQ(model.state(), before);
    // The first action keeps the length at 16, the second makes it 17 and the third 12, so both
    // the redraw at an equal length and the redraw on a change are covered.
    for (const auto& act : std::vector<std::function<void()>>{[&] { model.regenerate(); }, [&] { model.increment(); },
                                                              [&] { model.setLength(12); }}) {
        act();
        const auto& now = model.state();
        EXPECT_NE(now.withSpecialCharacters, before.withSpecialCharacters);
        EXPECT_NE(now.withoutSpecialCharacters, before.withoutSpecialCharacters);
        EXPECT_NE(now.numericPin, before.numericPin);
        EXPECT_NE(now.easyToRemember, before.easyToRemember);
        // Copies the state, since "now" refers to the model's own. The next action is then
        // compared with this draw and not with the opening one.
        before = now;
    }
}

TEST(PasswordGenerator, APickClosesWithTheProposalThenCopiesItAndSaysHowTheCopyWent) {
    struct Case {
        GeneratorProposal which;
        bool copyFails;
        std::vector<QString> infos;
        std::vector<QString> errors;
    };
    const std::vector<Case> cases{
        {GeneratorProposal::numericPin, false, {QStringLiteral("Password copied to clipboard")}, {}},
        {GeneratorProposal::withSpecialCharacters, false, {QStringLiteral("Password copied to clipboard")}, {}},
        // A failed copy still hands the password back.
        {GeneratorProposal::easyToRemember, true, {}, {QStringLiteral("Could not copy content to clipboard.")}},
    };
    // The expected toasts are English texts, so the language is fixed before a model is built.
    Localization::instance().setLanguage(Language::en);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.which));
        Effects effects;
        effects.copyFails = c.copyFails;
        PasswordGeneratorViewModel model(dependencies(effects));
        // Taken before the pick, as the value that must come back unchanged from both closing and
        // copying.
        const QString shown = model.state().proposal(c.which);
        model.pick(c.which);
        model.pick(GeneratorProposal::withoutSpecialCharacters);  // a second tap while closing
        settle();
        // One entry in each list shows that the second pick was ignored: it would otherwise have
        // added another proposal to both.
        EXPECT_EQ(effects.closed, std::vector<QString>{shown});
        EXPECT_EQ(effects.copied, std::vector<QString>{shown});
        EXPECT_EQ(effects.infos, c.infos);
        EXPECT_EQ(effects.errors, c.errors);
    }
}

TEST(PasswordGeneratorSheet, ClosingGivesNothingAndARowGivesItsProposal) {
    TestWindow window;
    Effects effects;
    {
        auto deps = dependencies(effects);
        // With no close callback from the test, the result is read from the task that showed the
        // sheet.
        deps.close = nullptr;
        auto outcome = start(showPasswordGeneratorBottomSheet(window.dialogs(), deps));
        auto* sheet = dynamic_cast<PasswordGenerator*>(window.dialogs().top());
        ASSERT_NE(sheet, nullptr);
        QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
        settle();
        ASSERT_TRUE(outcome->done);
        // The outer optional says that the task has finished with a value, the inner one whether a
        // proposal was picked. Closing fills the first and leaves the second empty, which is why
        // done is asserted before the dereference.
        EXPECT_FALSE(outcome->value->has_value());
        EXPECT_TRUE(effects.copied.empty());
    }
    // The effects are shared with the first sheet, which copied nothing, so the list checked at
    // the end can hold just this pick.
    auto deps = dependencies(effects);
    deps.close = nullptr;
    auto outcome = start(showPasswordGeneratorBottomSheet(window.dialogs(), deps));
    auto* sheet = dynamic_cast<PasswordGenerator*>(window.dialogs().top());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->slider()->value(), 16);
    EXPECT_EQ(sheet->lengthLabel()->text(), QStringLiteral("16"));
    QTest::mouseClick(sheet->plusButton(), Qt::LeftButton);
    EXPECT_EQ(sheet->slider()->value(), 17);
    // Setting the slider must reach the view model and the buttons as well: at 8, the lower end,
    // minus is disabled.
    sheet->slider()->setValue(8);
    EXPECT_EQ(sheet->viewModel().state().length, 8);
    EXPECT_FALSE(sheet->minusButton()->isEnabled());
    // Read before the click, because the sheet is closed by it and its labels may no longer exist
    // afterwards.
    const QString pin = sheet->proposalLabel(GeneratorProposal::numericPin)->text();
    QTest::mouseClick(sheet->row(GeneratorProposal::numericPin), Qt::LeftButton);
    settle();
    ASSERT_TRUE(outcome->done);
    EXPECT_EQ(outcome->value->value_or(QString()), pin);
    EXPECT_EQ(effects.copied, std::vector<QString>{pin});
    EXPECT_EQ(window.dialogs().count(), 0);
}

}  // namespace password_generator_test
}  // namespace
}  // namespace kelvaro
