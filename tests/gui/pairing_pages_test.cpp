// The pages that take a one-time transfer code, with fake stories: the code field and its
// check, and what each story outcome shows or opens on the pairing, recovery and
// forgotten-password pages.
#include "gui/pages/pairing/onboard_biometry_view_model.h"
#include "gui/pages/pairing/pairing_screens.h"
#include "gui/pages/pairing/pairing_view_models.h"
#include "gui/pages/pairing/physical_data_transfer_code_input.h"

#include "foundation/exceptions/physical_data_transfer_exceptions.h"
#include "gui/gui_test_support.h"
#include "gui/pages/pages_test_support.h"
#include "gui/qstring_printer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace kelvaro {
namespace {
namespace pairing_pages_test {

using namespace testing;

// A well-formed code of three groups of eight, used wherever a test needs the form to pass its
// check.
const QString kCode = QStringLiteral("AAAAAAAA-BBBBBBBB-CCCCCCCC");

TEST(TransferCode, TheCheckWantsThreeGroupsOfEight) {
    // The empty code has its own message, distinct from a wrong format. The trailing dash gives an
    // empty third group. The row with groups of 7, 9 and 8 is 26 characters long like a valid
    // code, so a check of the total length alone would let it through. The last row shows that
    // digits and both letter cases are accepted.
    const struct {
        const char* code;
        std::optional<QString> error;
    } cases[] = {
        {"", QStringLiteral("This field is required")},
        {"AAAAAAAA-BBBBBBBB", QStringLiteral("Wrong format")},
        {"AAAAAAAA-BBBBBBBB-", QStringLiteral("Wrong format")},
        {"AAAAAAA-BBBBBBBBB-CCCCCCCC", QStringLiteral("Wrong format")},
        {"AAAAAAAA-BBBBBBBB-CCCCCCCC-DDDDDDDD", QStringLiteral("Wrong format")},
        {"AAAAAAAA-BBBBBBBB-CCCCCCCC", std::nullopt},
        {"a1b2c3d4-00000000-zZzZzZzZ", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(codeValidator(QString::fromLatin1(c.code)), c.error);
    }
}

TEST(TransferCode, TheFieldKeepsLettersAndDigitsAndPutsTheDashesIn) {
    // In the first row the dollar, space and percent signs are dropped; of the remaining
    // aB3dE5fg6h7 the first eight form a group and 6h7 follows the dash. Typed dashes are not
    // doubled in the second row. In the third the two characters after the 24th are refused.
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"aB3$ %dE5fg6h7", "aB3dE5fg-6h7"},
        {"AAAAAAAA-BBBBBBBB-CCCCCCCC", "AAAAAAAA-BBBBBBBB-CCCCCCCC"},
        {"AAAAAAAABBBBBBBBCCCCCCCCDD", "AAAAAAAA-BBBBBBBB-CCCCCCCC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        PhysicalDataTransferCodeInput input;
        QString edited;
        // Keeps the last text signalled. It must equal the field's final content, so listeners get
        // the formatted code and not the raw keys.
        QObject::connect(&input, &PhysicalDataTransferCodeInput::edited, [&](const QString& text) { edited = text; });
        QTest::keyClicks(input.field(), QString::fromLatin1(c.typed));
        EXPECT_EQ(input.field()->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(edited, QString::fromLatin1(c.shown));
    }
    PhysicalDataTransferCodeInput input;
    // No camera on this platform.
    EXPECT_FALSE(input.scanButton()->isEnabled());
    int submitted = 0;
    QObject::connect(&input, &PhysicalDataTransferCodeInput::submitted, [&] { ++submitted; });
    QTest::keyClick(input.field(), Qt::Key_Return);
    // The field is still empty here, so Enter is passed on without any check. Judging the code is
    // left to whoever receives the signal.
    EXPECT_EQ(submitted, 1);
}

// What a page did through its ports.
struct PageLog {
    // The callbacks made by common() point back into this object, so it has to outlive the view
    // model or screen that uses them.
    ToastRecorder toasts;
    std::vector<QString> log;
    std::vector<std::function<void()>> frames;
    bool shown = true;
    // The names already in use. A form with "Family" is refused, while "Home" is free.
    QStringList names{QStringLiteral("Family")};

    TransferCodeViewModel::Common common() {
        TransferCodeViewModel::Common c;
        c.isVaultNameTaken = [this](const QString& name) { return names.contains(name); };
        c.errorToast = toasts.error();
        c.successToast = toasts.success();
        c.popToRoot = [this] { log.push_back(QStringLiteral("popToRoot")); };
        c.back = [this] { log.push_back(QStringLiteral("back")); };
        c.openVaultScreen = [this](VaultScreenOptions o) {
            log.push_back(QStringLiteral("vault screen prompt=%1 biometry=%2")
                              .arg(o.shouldPromptPasswordSetup)
                              .arg(o.shouldSuggestBiometry));
        };
        // Writes its own entry when work is queued, so the log shows whether a step waited for a
        // frame. The work itself runs in nextFrame.
        c.afterFrame = [this](std::function<void()> work) {
            log.push_back(QStringLiteral("frame"));
            frames.push_back(std::move(work));
        };
        c.isShown = [this] { return shown; };
        return c;
    }
    void nextFrame() {
        // Moves the list away first, so work queued by a running item is kept for a later frame
        // instead of changing the list under the loop.
        auto pending = std::move(frames);
        for (auto& work : pending) work();
    }
};

// Gives a finished answer as a task, so a port can return it without being a coroutine itself. The
// value is taken by copy and lives in the task's own frame, independent of the caller's variable.
QCoro::Task<std::optional<QString>> answer(std::optional<QString> value) {
    co_return value;
}

// Fills the check argument of askPassword. The password ports in these tests ignore it and answer
// on their own.
QCoro::Task<CheckPasswordResult> accepted(QString) {
    co_return CheckPasswordSuccess{};
}

// A failure of the program's own kind, as stories hand it to their error callback.
template <typename E>
StoryFailure failure() {
    // Built with the default constructor and held as a shared pointer to const, so an exception
    // type used here must be constructible without arguments.
    return std::make_shared<const E>();
}

TEST(VaultPairingPage, EachOutcomeOfTheStoryShowsWhatItShould) {
    struct Case {
        const char* name;
        // Plays one ending of the story on the callbacks the page supplied. It takes them by
        // reference, so they must stay alive until the returned task is done.
        std::function<QCoro::Task<void>(CheckPairingCodeCallbacks&)> outcome;
        std::vector<QString> errors, successes, log;
    };
    // Each row lists the error toasts, the success toasts and the log. Refusals leave the log
    // empty, which means the page stays open for another try. A cancelled prompt is silent:
    // neither toast appears.
    const std::vector<Case> cases{
        {"name taken",
         [](auto& cb) -> QCoro::Task<void> {
             cb.nameTaken(QStringLiteral("Home"));
             co_return;
         },
         {"Name \"Home\" is already used."},
         {},
         {}},
        {"invalid code",
         [](auto& cb) -> QCoro::Task<void> {
             cb.invalidCode();
             co_return;
         },
         {"Invalid code"},
         {},
         {}},
        {"prompt cancelled",
         [](auto& cb) -> QCoro::Task<void> {
             auto ask = cb.askPassword(accepted);
             // The missing password must reach the story as an empty optional, so it can tell a
             // cancelled prompt from an entered password.
             EXPECT_EQ(co_await std::move(ask), std::nullopt);
         },
         {},
         {},
         {"prompt Type vault password"}},
        {"created",
         [](auto& cb) -> QCoro::Task<void> {
             PersoVaultPublicDescription made;
             made.name = QStringLiteral("Home");
             // Expected to pop to the root first, then queue a frame, then open the vault screen
             // inside that frame with biometry suggested.
             cb.created(made);
             co_return;
         },
         {},
         {"Vault Home created"},
         {"popToRoot", "frame", "vault screen prompt=0 biometry=1"}},
        {"server refusal",
         [](auto& cb) -> QCoro::Task<void> {
             // The failure is translated by its type: a bad id speaks of the first part of the
             // code, while an unexpected failure gets the general text.
             cb.onError(failure<PhysicalTransferBadId>());
             co_return;
         },
         {"Incorrect code (first part)"},
         {},
         {}},
        {"unexpected failure",
         [](auto& cb) -> QCoro::Task<void> {
             cb.onUnexpectedError();
             co_return;
         },
         {"An error occured."},
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageLog page;
        std::vector<QString> sent;
        VaultPairingViewModel::Dependencies d;
        d.common = page.common();
        d.askPassword = [&](QString message, PasswordCheck) {
            page.log.push_back(QStringLiteral("prompt ") + message);
            return answer(std::nullopt);
        };
        d.checkCode = [&](QString code, QString name, CheckPairingCodeCallbacks cb) -> QCoro::Task<void> {
            // Joins name and code in one entry, so a swapped pair of arguments or a second call
            // would show in the comparison.
            sent.push_back(name + QLatin1Char(' ') + code);
            auto run = c.outcome(cb);
            // Awaited here and not handed back, because cb belongs to this coroutine and the
            // outcome holds a reference to it.
            co_await std::move(run);
        };
        VaultPairingViewModel model(d, kCode);
        model.setName(QStringLiteral("Home"));
        auto done = start(model.onContinuePressed());
        // Runs the event loop until the task has ended. The checks that follow would be
        // meaningless on an unfinished page, so the test stops on a timeout.
        ASSERT_TRUE(spinUntil([&] { return done->done; }));
        // Needed before the log is compared: the vault screen of the created case is opened by the
        // deferred work.
        page.nextFrame();
        EXPECT_EQ(sent, std::vector<QString>{QStringLiteral("Home ") + kCode});
        EXPECT_EQ(page.toasts.errors, c.errors);
        EXPECT_EQ(page.toasts.successes, c.successes);
        EXPECT_EQ(page.log, c.log);
        // Holds for each ending, failures included. A page left busy would refuse the next press.
        EXPECT_FALSE(model.state().busy);
    }
}

TEST(VaultPairingPage, AnInvalidFormSendsNothingAndShowsWhy) {
    // The second row breaks both fields at once and expects both messages, so the check may not
    // stop at the first error. In the third the last group has four characters instead of eight
    // while the name is fine.
    const struct {
        const char* name;
        const char* vaultName;
        const char* code;
        std::optional<QString> nameError, codeError;
    } cases[] = {
        {"empty", "", "", QStringLiteral("This field is required"), QStringLiteral("This field is required")},
        {"taken name, two groups", "Family", "AAAAAAAA-BBBBBBBB", QStringLiteral("Name \"Family\" is already used."),
         QStringLiteral("Wrong format")},
        {"code only wrong", "Home", "AAAAAAAA-BBBBBBBB-CCCC", std::nullopt, QStringLiteral("Wrong format")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageLog page;
        int runs = 0;
        VaultPairingViewModel::Dependencies d;
        d.common = page.common();
        d.checkCode = [&](QString, QString, CheckPairingCodeCallbacks) -> QCoro::Task<void> {
            // Counts the runs of the story. It must stay at zero, since an invalid form may not
            // reach it.
            ++runs;
            co_return;
        };
        VaultPairingScreen screen(d, QString());
        QTest::keyClicks(screen.nameField(), QString::fromLatin1(c.vaultName));
        QTest::keyClicks(screen.codeInput()->field(), QString::fromLatin1(c.code));
        // The code's message waits for the first submit; the name's follows the typing.
        EXPECT_FALSE(screen.viewModel().state().codeError.has_value());
        QTest::mouseClick(screen.nextButton(), Qt::LeftButton);
        settle();
        EXPECT_EQ(runs, 0);
        EXPECT_EQ(screen.viewModel().state().nameError, c.nameError);
        EXPECT_EQ(screen.viewModel().state().codeError, c.codeError);
        EXPECT_EQ(screen.codeInput()->errorLabel()->text(), c.codeError.value_or(QString()));
        EXPECT_FALSE(screen.viewModel().state().busy);
        // Form errors belong beside their fields, so no toast may repeat them.
        EXPECT_TRUE(page.toasts.errors.empty());
    }
}

TEST(VaultPairingPage, ALinksCodeFillsTheFieldAndASecondPressWaitsForTheFirst) {
    PageLog page;
    // Holds the story in the middle of its run, so the second press arrives while the first is
    // still in progress.
    Gate gate;
    int runs = 0;
    VaultPairingViewModel::Dependencies d;
    d.common = page.common();
    d.checkCode = [&](QString, QString, CheckPairingCodeCallbacks cb) -> QCoro::Task<void> {
        ++runs;
        auto waiting = gate.wait();
        co_await std::move(waiting);
        cb.invalidCode();
    };
    VaultPairingScreen screen(d, kCode);
    EXPECT_EQ(screen.codeInput()->field()->text(), kCode);
    EXPECT_EQ(screen.nameField()->text(), QString());
    QTest::keyClicks(screen.nameField(), QStringLiteral("Home"));
    QTest::mouseClick(screen.nextButton(), Qt::LeftButton);
    // The first submit came from the button and this one from Enter in the code field. Both have
    // to respect the busy state, so the count stays at one.
    QTest::keyClick(screen.codeInput()->field(), Qt::Key_Return);
    EXPECT_EQ(runs, 1);
    gate.open = true;
    ASSERT_TRUE(spinUntil([&] { return !screen.viewModel().state().busy; }));
    // One message, which matches the single run of the story.
    EXPECT_EQ(page.toasts.errors, std::vector<QString>{QStringLiteral("Invalid code")});
    // Scanned links of each page's kind only.
    EXPECT_FALSE(screen.viewModel().onScanned(QStringLiteral("kelvaro://backup-protocol?code=X")));
    EXPECT_TRUE(
        screen.viewModel().onScanned(QStringLiteral("kelvaro://device-protocol?code=ZZZZZZZZ-YYYYYYYY-XXXXXXXX")));
    // The scanned code replaces the earlier one in the field instead of being added to it.
    EXPECT_EQ(screen.codeInput()->field()->text(), QStringLiteral("ZZZZZZZZ-YYYYYYYY-XXXXXXXX"));
}

TEST(RecoverVaultPage, EachOutcomeOfTheStoryShowsWhatItShould) {
    struct Case {
        const char* name;
        std::function<QCoro::Task<void>(SubmitPersoVaultRecoveryCodeCallbacks&)> outcome;
        std::vector<QString> errors, successes, log;
    };
    // In the cancelled row the story itself calls leave, so the page goes back to the list. The
    // errors and the taken name leave the log empty, so there the page stays open.
    const std::vector<Case> cases{
        {"name taken",
         [](auto& cb) -> QCoro::Task<void> {
             cb.nameTaken(QStringLiteral("Home"));
             co_return;
         },
         {"Name \"Home\" is already used."},
         {},
         {}},
        // The story leaves when the prompt is given up: back to the list, no toast.
        {"prompt cancelled",
         [](auto& cb) -> QCoro::Task<void> {
             auto ask = cb.askPassword(accepted);
             if (!co_await std::move(ask)) cb.leave();
         },
         {},
         {},
         {"prompt Type your master password to continue", "popToRoot"}},
        {"restored",
         [](auto& cb) -> QCoro::Task<void> {
             // Leaving comes before the creation is told, and the log keeps that order. There is
             // no frame entry and biometry is 0: unlike pairing, this page opens the vault screen
             // at once and without suggesting biometry.
             cb.leave();
             cb.created(QStringLiteral("Home"));
             co_return;
         },
         {},
         {"Vault Home created"},
         {"popToRoot", "vault screen prompt=0 biometry=0"}},
        {"bad secret",
         [](auto& cb) -> QCoro::Task<void> {
             cb.onError(failure<PhysicalTransferBadCode>());
             co_return;
         },
         {"Invalid code"},
         {},
         {}},
        {"unexpected failure",
         [](auto& cb) -> QCoro::Task<void> {
             cb.onUnexpectedError();
             co_return;
         },
         {"An error occured."},
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageLog page;
        RecoverVaultViewModel::Dependencies d;
        d.common = page.common();
        d.askPassword = [&](QString message, PasswordCheck) {
            page.log.push_back(QStringLiteral("prompt ") + message);
            return answer(std::nullopt);
        };
        d.submitCode = [&](QString, QString, SubmitPersoVaultRecoveryCodeCallbacks cb) -> QCoro::Task<void> {
            auto run = c.outcome(cb);
            co_await std::move(run);
        };
        RecoverVaultViewModel model(d);
        model.setName(QStringLiteral("Home"));
        // The code is set after construction here, whereas the pairing model above received it as
        // a constructor argument.
        model.setCode(kCode);
        auto done = start(model.onFinishPressed());
        ASSERT_TRUE(spinUntil([&] { return done->done; }));
        EXPECT_EQ(page.toasts.errors, c.errors);
        EXPECT_EQ(page.toasts.successes, c.successes);
        EXPECT_EQ(page.log, c.log);
    }
}

TEST(ForgottenPasswordPage, TheNewPasswordIsAskedOnlyWhileThePageIsShown) {
    struct Case {
        const char* name;
        // Applied inside the story, after the press but before the password is asked for, to
        // imitate a user who leaves while the code is being checked.
        bool shownWhenAsked;
        std::optional<QString> chosen;
        std::optional<QString> given;  // to the story
        std::vector<QString> successes, log;
    };
    // In the second row a password stands ready, yet the story must get none and the log stays
    // empty: the choice page is not even opened once the page has gone. In the third it is opened
    // and left, so choose is logged but nothing is updated.
    const std::vector<Case> cases{
        {"chosen",
         true,
         QStringLiteral("new one"),
         QStringLiteral("new one"),
         {"Password updated"},
         {"choose", "popToRoot", "vault screen prompt=0 biometry=0"}},
        {"page left before", false, QStringLiteral("new one"), std::nullopt, {}, {}},
        {"new-password page left", true, std::nullopt, std::nullopt, {}, {"choose"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageLog page;
        std::optional<QString> given;
        // Starts at a value no row expects, so a story that was not run cannot pass for one that
        // got vault 7.
        std::int64_t index = -1;
        ForgottenPasswordViewModel::Dependencies d;
        d.common = page.common();
        d.vaultIndex = 7;
        d.chooseNewPassword = [&] {
            page.log.push_back(QStringLiteral("choose"));
            return answer(c.chosen);
        };
        d.submitCode = [&](QString, std::int64_t vaultIndex,
                           SubmitPersoPasswordForgottenCodeCallbacks cb) -> QCoro::Task<void> {
            index = vaultIndex;
            page.shown = c.shownWhenAsked;
            auto ask = cb.askNewPassword();
            given = co_await std::move(ask);
            // Without a password the story ends here, so neither the success toast nor the vault
            // screen may appear.
            if (!given) co_return;
            page.shown = true;
            cb.passwordUpdated();
            cb.openVault();
        };
        ForgottenPasswordScreen screen(d);
        QTest::keyClicks(screen.codeInput()->field(), kCode);
        QTest::mouseClick(screen.validateButton(), Qt::LeftButton);
        // The click gives back no task to wait for, so the end of the busy state serves as the
        // sign that the story is over.
        ASSERT_TRUE(spinUntil([&] { return !screen.viewModel().state().busy; }));
        EXPECT_EQ(index, 7);
        EXPECT_EQ(given, c.given);
        EXPECT_EQ(page.toasts.successes, c.successes);
        EXPECT_TRUE(page.toasts.errors.empty());
        EXPECT_EQ(page.log, c.log);
    }
}

TEST(OnBoardBiometry, OnlyTheBiometricChoiceSetsItUpAndItsOutcomeIsToldWhileTheSheetIsShown) {
    enum class Outcome { none, success, failure };
    struct Case {
        const char* name;
        // Empty means nothing was chosen, false stands for the password alone and true for
        // biometry.
        std::optional<bool> choice;
        Outcome outcome;
        bool goneBefore;
        int setups;
        std::vector<QString> successes, errors;
        int closes;
    };
    // The first two rows close the sheet without any setup. A refused setup closes it as well,
    // after its error toast. In the last row the setup did run and succeed, but with the sheet
    // gone there is no toast and no second closing, hence 0.
    const std::vector<Case> cases{
        {"no choice", std::nullopt, Outcome::none, false, 0, {}, {}, 1},
        {"password only", false, Outcome::none, false, 0, {}, {}, 1},
        {"biometry set up", true, Outcome::success, false, 1, {"Biometry activated"}, {}, 1},
        {"biometry refused", true, Outcome::failure, false, 1, {}, {"Cannot activate biometry"}, 1},
        {"sheet gone meanwhile", true, Outcome::success, true, 1, {}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ToastRecorder toasts;
        int setups = 0, closes = 0;
        bool shown = true;
        OnBoardBiometryViewModel::Dependencies d;
        d.successToast = toasts.success();
        d.errorToast = toasts.error();
        d.close = [&] { ++closes; };
        d.isShown = [&] { return shown; };
        d.enableBiometryForCurrentVault = [&](std::function<void(std::exception_ptr)> onError,
                                              std::function<void()> onSuccess) -> QCoro::Task<void> {
            ++setups;
            // Hides the sheet before the result is reported, so the model has to look at isShown
            // after the setup and not just before it.
            if (c.goneBefore) shown = false;
            if (c.outcome == Outcome::success) onSuccess();
            // The toast must read "Cannot activate biometry", so the exception's own text,
            // "refused", is not shown to the user.
            if (c.outcome == Outcome::failure) onError(std::make_exception_ptr(std::runtime_error("refused")));
            co_return;
        };
        OnBoardBiometryViewModel model(d);
        // With an empty choice the model is left untouched, which tests its initial state and not
        // an explicit answer.
        if (c.choice) model.choose(*c.choice);
        auto done = start(model.onContinuePressed());
        ASSERT_TRUE(spinUntil([&] { return done->done; }));
        EXPECT_EQ(setups, c.setups);
        EXPECT_EQ(closes, c.closes);
        EXPECT_EQ(toasts.successes, c.successes);
        EXPECT_EQ(toasts.errors, c.errors);
    }
}

TEST(OnBoardBiometry, TheReminderFollowsTheChoiceAndCloseChangesNothing) {
    int setups = 0, closes = 0;
    // Toasts and isShown are left unset, so choosing and closing must work without them.
    OnBoardBiometryViewModel::Dependencies d;
    d.close = [&] { ++closes; };
    d.enableBiometryForCurrentVault = [&](auto, auto) -> QCoro::Task<void> {
        ++setups;
        co_return;
    };
    OnBoardBiometryViewModel model(d);
    EXPECT_FALSE(model.choice().has_value());
    EXPECT_FALSE(model.showsReminder());
    model.choose(true);
    EXPECT_TRUE(model.showsReminder());
    model.choose(false);
    EXPECT_FALSE(model.showsReminder());
    // Biometry is chosen again just before closing, so a setup count of zero proves that closing
    // does not act on the pending choice.
    model.choose(true);
    model.onClosePressed();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(setups, 0);
}

}  // namespace pairing_pages_test
}  // namespace
}  // namespace kelvaro
