// The master-password dialog: its states from the view-model (empty, typing, refused, blocked,
// failed check) without widgets, one check at a time, the process-wide close, and the strength
// indicators of a new master password.
#include "gui/pages/master_password/password_dialog.h"
#include "gui/pages/master_password/create_master_password_screen.h"
#include "gui/pages/master_password/master_password_strength_widget.h"

#include "foundation/exceptions/authentication_exceptions.h"
#include "gui/controls/password_field.h"
#include "gui/gui_test_support.h"
#include "gui/pages/pages_test_support.h"
#include "gui/qstring_printer.h"
#include "gui/values/strength_weigher.h"
#include "support/fake_clock.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace kelvaro {
namespace {

using namespace testing;

// A check that answers the scripted results in order, each after a second of fake time.
struct ScriptedCheck {
    FakeTimerFactory timers;
    std::vector<std::function<CheckPasswordResult()>> answers;
    std::vector<QString> candidates;

    CheckPassword check() {
        return [this](QString candidate) -> QCoro::Task<CheckPasswordResult> {
            candidates.push_back(candidate);
            const auto answer = answers.at(candidates.size() - 1);
            co_await timers.sleep(std::chrono::seconds(1));
            co_return answer();
        };
    }
};

struct Finished {
    std::vector<std::optional<QString>> answers;
    std::function<void(std::optional<QString>)> callback() {
        return [this](std::optional<QString> answer) { answers.push_back(std::move(answer)); };
    }
};

TEST(PasswordDialogViewModel, GoesFromEmptyThroughRefusalsToTheAcceptedPassword) {
    ScriptedCheck script;
    const DateTime until = DateTime::local(2026, 1, 15, 10, 2, 5);
    script.answers = {[] { return CheckPasswordFailed{}; }, [until] { return CheckPasswordTemporized{until}; },
                      [] { return CheckPasswordError{std::make_shared<const WrongMasterPasswordException>()}; },
                      []() -> CheckPasswordResult { throw std::runtime_error("socket closed"); },
                      [] { return CheckPasswordSuccess{}; }};
    Finished finished;
    PasswordDialogViewModel model({QStringLiteral("Unlock"), {}, script.check(), {}}, finished.callback());
    QSignalSpy refused(&model, &PasswordDialogViewModel::refused);

    // Empty: the field is required and no check runs.
    EXPECT_EQ(model.state(), PasswordDialogState{});
    start(model.submit());
    EXPECT_EQ(model.state().error, std::optional(QStringLiteral("This field is required")));
    EXPECT_TRUE(script.candidates.empty());

    // Typing, then a wrong password; a second press while the check runs is ignored.
    model.setText(QStringLiteral("first"));
    start(model.submit());
    EXPECT_TRUE(model.state().checking);
    EXPECT_FALSE(model.state().error);
    EXPECT_FALSE(model.canContinue());
    start(model.submit());
    script.timers.advance(std::chrono::seconds(1));
    EXPECT_EQ(script.candidates, std::vector<QString>{QStringLiteral("first")});
    EXPECT_EQ(model.state().error, std::optional(QStringLiteral("Wrong password")));
    EXPECT_EQ(model.state().text, QStringLiteral("first"));
    EXPECT_EQ(refused.count(), 1);

    // Typing again and submitting clears the message before the next check, which blocks tries.
    model.setText(QStringLiteral("second"));
    start(model.submit());
    EXPECT_FALSE(model.state().error);
    script.timers.advance(std::chrono::seconds(1));
    EXPECT_EQ(model.state().retryDate, std::optional(until));
    EXPECT_FALSE(model.canContinue());
    start(model.submit());
    EXPECT_EQ(script.candidates.size(), 2u);
    model.clearRetryDate();
    EXPECT_TRUE(model.canContinue());

    // A failure of the check is told as such, never as a wrong password; so is a check that throws.
    start(model.submit());
    script.timers.advance(std::chrono::seconds(1));
    EXPECT_EQ(model.state().error, std::optional(QStringLiteral("Wrong master password.")));
    start(model.submit());
    script.timers.advance(std::chrono::seconds(1));
    EXPECT_EQ(model.state().error, std::optional(QStringLiteral("An error occured.")));
    EXPECT_FALSE(model.state().checking);
    EXPECT_TRUE(finished.answers.empty());

    start(model.submit());
    script.timers.advance(std::chrono::seconds(1));
    EXPECT_EQ(finished.answers, std::vector<std::optional<QString>>{QStringLiteral("second")});
    EXPECT_EQ(refused.count(), 4);
}

TEST(PasswordDialogViewModel, ClosesWithTheTypedTextOrNothingAndIgnoresALateSuccess) {
    {
        // Without a check, exactly the typed text.
        Finished finished;
        PasswordDialogViewModel model({QStringLiteral("Type"), {}, {}, {}}, finished.callback());
        model.setText(QStringLiteral(" spaced pass "));
        start(model.submit());
        EXPECT_EQ(finished.answers, std::vector<std::optional<QString>>{QStringLiteral(" spaced pass ")});
    }
    {
        // Forgotten password: closes with nothing, then runs the caller's action.
        Finished finished;
        bool forgotten = false;
        PasswordDialogViewModel model({QStringLiteral("Type"),
                                       {},
                                       {},
                                       [&] {
                                           EXPECT_EQ(finished.answers.size(), 1u);
                                           forgotten = true;
                                       }},
                                      finished.callback());
        model.forgotPassword();
        EXPECT_TRUE(forgotten);
        EXPECT_EQ(finished.answers, std::vector<std::optional<QString>>{std::nullopt});
    }
    {
        // Closed from outside while the check runs: its success changes nothing.
        ScriptedCheck script;
        script.answers = {[] { return CheckPasswordSuccess{}; }};
        Finished finished;
        PasswordDialogViewModel model({QStringLiteral("Type"), {}, script.check(), {}}, finished.callback());
        model.setText(QStringLiteral("pw"));
        start(model.submit());
        model.markFinished();
        script.timers.advance(std::chrono::seconds(1));
        EXPECT_TRUE(finished.answers.empty());
    }
}

TEST(PasswordDialogViewModel, TheVaultsLinesTakeTheTitleAndPushTheMessageUnder) {
    const QString message = QStringLiteral("Type your master password");
    struct Case {
        const char* name;
        QStringList lines;
        QString title;
        std::optional<QString> under;
    };
    const std::vector<Case> cases{
        {"no lines", {}, message, std::nullopt},
        {"one line", {QStringLiteral("Family")}, QStringLiteral("Family"), message},
        {"two lines", {QStringLiteral("Family"), QStringLiteral("Pro")}, QStringLiteral("Family\nPro"), message},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        PasswordDialogRequest request;
        request.message = message;
        request.vaultNameDescriptors = each.lines;
        const PasswordDialogViewModel model(request, [](std::optional<QString>) {});
        EXPECT_EQ(model.title(), each.title);
        EXPECT_EQ(model.messageUnderTitle(), each.under);
    }
}

TEST(PasswordDialog, VaultLinesTitleAndTheProgramMayCloseItOnlyWhileItsOwnButtonsHaveNot) {
    TestWindow window;
    PasswordDialogRequest request;
    request.message = QStringLiteral("Type your master password to continue");
    request.vaultNameDescriptors = {QStringLiteral("Family"), QStringLiteral("Personal vault")};
    auto answer = start(showPasswordDialog(window.dialogs(), request));
    auto* dialog = dynamic_cast<PasswordDialog*>(window.dialogs().top());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->focusWidget(), dialog->passwordField()->field());
    std::vector<QString> texts;
    for (auto* label : dialog->findChildren<QLabel*>())
        if (label->isVisibleTo(dialog)) texts.push_back(label->text());
    EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("Family\nPersonal vault")), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), request.message), texts.end());
    EXPECT_EQ(dialog->forgottenButton(), nullptr);
    EXPECT_TRUE(isPasswordDialogShown(window.dialogs()));

    closePasswordDialogIfShown(window.dialogs());
    settle();
    ASSERT_TRUE(answer->done);
    EXPECT_EQ(*answer->value, std::optional<QString>());
    // Closed from outside: the flag stays, and a later call finds nothing to close.
    EXPECT_TRUE(isPasswordDialogShown(window.dialogs()));
    closePasswordDialogIfShown(window.dialogs());

    // Closed by its own "Cancel": no longer shown.
    auto second = start(showPasswordDialog(window.dialogs(), request));
    auto* other = dynamic_cast<PasswordDialog*>(window.dialogs().top());
    ASSERT_NE(other, nullptr);
    QTest::mouseClick(other->cancelButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(second->done);
    EXPECT_FALSE(isPasswordDialogShown(window.dialogs()));

    // Closed by "Continue" with the typed text: no longer shown either.
    auto third = start(showPasswordDialog(window.dialogs(), request));
    auto* typed = dynamic_cast<PasswordDialog*>(window.dialogs().top());
    ASSERT_NE(typed, nullptr);
    QTest::keyClicks(typed->passwordField()->field(), QStringLiteral("Quartz-Lantern"));
    QTest::keyClick(typed->passwordField()->field(), Qt::Key_Return);
    settle();
    ASSERT_TRUE(third->done);
    EXPECT_EQ(*third->value, std::optional<QString>(QStringLiteral("Quartz-Lantern")));
    EXPECT_FALSE(isPasswordDialogShown(window.dialogs()));
}

// Two programs' windows in one process: closing one window's dialog leaves the other's open.
TEST(PasswordDialog, EachWindowClosesOnlyItsOwnDialog) {
    TestWindow first, second;
    PasswordDialogRequest request;
    request.vaultNameDescriptors = {QStringLiteral("Family")};
    auto firstAnswer = start(showPasswordDialog(first.dialogs(), request));
    auto secondAnswer = start(showPasswordDialog(second.dialogs(), request));
    EXPECT_TRUE(isPasswordDialogShown(first.dialogs()));
    EXPECT_TRUE(isPasswordDialogShown(second.dialogs()));

    closePasswordDialogIfShown(first.dialogs());
    settle();
    EXPECT_TRUE(firstAnswer->done);
    EXPECT_FALSE(secondAnswer->done);
    EXPECT_EQ(second.dialogs().count(), 1);

    // Closed by its own "Cancel": the other window's flag is not touched.
    auto* other = dynamic_cast<PasswordDialog*>(second.dialogs().top());
    ASSERT_NE(other, nullptr);
    QTest::mouseClick(other->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(secondAnswer->done);
    EXPECT_FALSE(isPasswordDialogShown(second.dialogs()));
    EXPECT_TRUE(isPasswordDialogShown(first.dialogs()));
}

TEST(MasterPasswordStrength, TheBarFillsAndReadsByScore) {
    struct Case {
        double score;
        double value;
        const char* label;
        const char* french;
    };
    for (const Case& c : std::vector<Case>{{0, 0.1, "WEAK", "FAIBLE"},
                                           {2.9, 0.1 + 2.9 / 4 * 0.9, "WEAK", "FAIBLE"},
                                           {3, 0.775, "STRONG", "FORT"},
                                           {4, 1.0, "VERY STRONG", "TRÈS FORT"}}) {
        SCOPED_TRACE(c.score);
        EXPECT_DOUBLE_EQ(strengthBarValue(c.score), c.value);
        EXPECT_EQ(strengthLabel(c.score), QString::fromUtf8(c.label));
        LanguageGuard french(Language::fr);
        EXPECT_EQ(strengthLabel(c.score), QString::fromUtf8(c.french));
    }

    MasterPasswordStrengthWidget widget;
    widget.resize(400, 300);
    widget.show();
    EXPECT_DOUBLE_EQ(widget.value(), 0.1);
    EXPECT_TRUE(widget.warningRow()->isHidden());
    EXPECT_TRUE(widget.suggestionBlock()->isHidden());
    // Weak, with its warning and suggestions; the fill moves there over the animation.
    widget.setStrength(1, QStringLiteral("This is a very common password."),
                       {QStringLiteral("Add another word or two. Uncommon words are better.")});
    EXPECT_DOUBLE_EQ(widget.targetValue(), 0.325);
    EXPECT_FALSE(widget.warningRow()->isHidden());
    EXPECT_EQ(widget.warningLabel()->text(), QStringLiteral("This is a very common password."));
    EXPECT_FALSE(widget.suggestionBlock()->isHidden());
    EXPECT_EQ(widget.suggestionLines()->text(),
              QStringLiteral("- Add another word or two. Uncommon words are better."));
    EXPECT_TRUE(spinUntil([&] { return widget.value() == widget.targetValue(); }));
    // Strong: no warning, no suggestion.
    widget.setStrength(4, QString(), {});
    widget.finishAnimation();
    EXPECT_DOUBLE_EQ(widget.value(), 1.0);
    EXPECT_TRUE(widget.warningRow()->isHidden());
    EXPECT_TRUE(widget.suggestionBlock()->isHidden());
}

TEST(MasterPasswordStrength, TheCreatePageRatesWhatStandsAfterEachChange) {
    TestWindow window;
    FakeTimerFactory timers;
    CreateMasterPasswordViewModel::Dependencies deps;
    deps.title = QStringLiteral("Choose a master password");
    deps.locale = QStringLiteral("en");
    auto* page = new CreateMasterPasswordScreen(deps, &timers);
    window.navigator().push(page);
    settle();
    auto* strength = page->strengthWidget();
    // At first, the rating of a single space.
    EXPECT_EQ(page->viewModel().state().strength, page->viewModel().strengthOf(QStringLiteral(" ")));
    EXPECT_EQ(strength->score(), page->viewModel().state().strength.score);

    // Weighed on the worker at each key, with no pause to wait out.
    const auto weighed = [] {
        StrengthWeigher::waitForTheWorker();
        settle();
    };
    QTest::keyClicks(page->passwordField()->field(), QStringLiteral("password"));
    weighed();
    EXPECT_LT(strength->score(), 3);
    EXPECT_EQ(strength->warningLabel()->text(), QStringLiteral("This is a very common password."));
    EXPECT_FALSE(strength->warningRow()->isHidden());

    page->passwordField()->field()->setText(QStringLiteral("Quartz-Lantern-Orbit-Meadow-42!"));
    weighed();
    EXPECT_EQ(strength->score(), 4);
    EXPECT_TRUE(strength->warningRow()->isHidden());
    // Suggestions are shown once each.
    const auto suggestions = page->viewModel().state().strength.suggestions;
    EXPECT_EQ(suggestions.size(), QSet<QString>(suggestions.begin(), suggestions.end()).size());
}

// Nothing under the pointer moves while the password is typed: the rule lines of the first key
// and the mismatch line have their room from the start, for a pro and a personal vault alike,
// at the window's default and minimum sizes.
TEST(CreateMasterPasswordPage, TypingMovesNeitherTheRepeatFieldNorTheStrengthBar) {
    struct Case {
        const char* name;
        bool pro;
        QSize size;
    };
    for (const Case& c : {Case{"pro", true, {1024, 720}}, Case{"pro, smallest window", true, {800, 600}},
                          Case{"personal", false, {1024, 720}}}) {
        SCOPED_TRACE(c.name);
        TestWindow window;
        window.app->resize(c.size);
        FakeTimerFactory timers;
        CreateMasterPasswordViewModel::Dependencies deps;
        deps.title = QStringLiteral("Choose a master password");
        deps.locale = QStringLiteral("en");
        deps.requireSpecialCharacters = c.pro;
        auto* page = new CreateMasterPasswordScreen(deps, &timers);
        window.navigator().push(page);
        settle();
        QWidget* repeat = page->repeatField()->field();
        QWidget* bar = page->strengthWidget();
        const auto where = [page](QWidget* w) { return w->mapTo(page, QPoint(0, 0)); };
        const QPoint repeatAt = where(repeat);
        const QPoint barAt = where(bar);

        QTest::keyClicks(page->passwordField()->field(), QStringLiteral("a"));
        StrengthWeigher::waitForTheWorker();  // its strength shows too
        settle();
        // The rules speak at the first key (four lines under the pro rule; the personal one has
        // nothing to say of a letter).
        EXPECT_EQ(page->passwordErrorLabel()->isVisible(), c.pro);
        EXPECT_EQ(where(repeat), repeatAt);
        EXPECT_EQ(where(bar), barAt);

        // A repeat that can no longer become the password: the mismatch line shows.
        QTest::keyClicks(repeat, QStringLiteral("b"));
        settle();
        EXPECT_TRUE(page->mismatchMessage()->isVisible());
        EXPECT_EQ(where(bar), barAt);

        // The rules met and both texts equal: every line gone, and still nothing moved.
        page->passwordField()->field()->setText(QStringLiteral("Abcdefgh1!xy"));
        page->repeatField()->field()->setText(QStringLiteral("Abcdefgh1!xy"));
        StrengthWeigher::waitForTheWorker();  // its strength shows too
        settle();
        EXPECT_FALSE(page->passwordErrorLabel()->isVisible());
        EXPECT_FALSE(page->mismatchMessage()->isVisible());
        EXPECT_EQ(where(repeat), repeatAt);
        EXPECT_EQ(where(bar), barAt);
    }
}

}  // namespace
}  // namespace kelvaro
