// The home page, the vault creation pages, the master-password page and the unlock prompt in
// each of their states, as the screenshot program shows them.
#include "gui/dialogs/common_dialogs.h"
#include "gui/frame/app.h"
#include "gui/frame/navigator.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/pages/master_password/create_master_password_screen.h"
#include "gui/pages/master_password/master_password_strength_widget.h"
#include "gui/pages/unlock/choose_vault_to_unlock.h"
#include "gui/pages/unlock/select_vault_to_unlock.h"
#include "gui/pages/unlock/unlock_password_dialog.h"
#include "gui/pages/vault_creation/vault_creation_screens.h"
#include "gui/pages/vault_list/vault_list_screen.h"
#include "gui/screenshots/screenshot_registry.h"

#include "gui/controls/password_field.h"
#include "gui/gui_test_support.h"
#include "support/fake_clock.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace kelvaro {
namespace {
namespace vault_list_screenshots {

// Owns what the pages of one screenshot observe, for as long as its window lives.
struct ShotState {
    // Set by createVaultVerifying once its page is open; the other shots leave the loader alone.
    Observable<LoadingState> loading;
    // Time moves for these timers only when a shot calls advance, so an image does not depend on
    // how long the rendering took.
    testing::FakeTimerFactory timers;
    Observable<std::vector<VaultPublicDescription>> vaults;
    Observable<std::optional<std::int64_t>> initialIndex;
};

// The vault list starts empty, so a caller that wants tiles sets state->vaults afterwards. The
// state belongs to the window: it is deleted on the destroyed signal, and the pointer handed out
// must not be used after that.
std::unique_ptr<App> window(ShotState*& state) {
    state = new ShotState();
    AppOptions options;
    options.loadingState = &state->loading;
    options.timers = &state->timers;
    // The capture copies the pointer behind the reference parameter, so it stays good after the
    // caller's variable has gone.
    options.home = [state] {
        VaultListViewModel::Dependencies deps;
        deps.vaultList = &state->vaults;
        deps.initialProVaultIndexNotifier = &state->initialIndex;
        // Given but empty: the home page has these actions, and pressing them does nothing.
        deps.openSettings = [] {};
        deps.showBrowserExtensionSetups = [] {};
        return new VaultListScreen(std::move(deps), QStringLiteral("6.0.0"));
    };
    auto app = std::make_unique<App>(std::move(options));
    QObject::connect(app.get(), &QObject::destroyed, [state] { delete state; });
    return app;
}

// For shots that change nothing after the window is built. Dropping the pointer leaks nothing, as
// the window's destroyed signal still deletes the state.
std::unique_ptr<App> window() {
    ShotState* state = nullptr;
    return window(state);
}

// Two personal vaults and a pro one. The address has 71 characters, to show how a tile copes with
// long text, above all at the minimum window size. The emoji lies outside the basic plane and
// takes two UTF-16 units in a QString, so text cut by units could split it.
std::vector<VaultPublicDescription> someVaults() {
    ProVaultPublicDescription pro;
    pro.index = 1;
    pro.email = QStringLiteral("jean-baptiste.delacroix-martin@comptabilite.acme-industries.example.com");
    pro.config.bankName = QStringLiteral("ACME Industries");
    // A name with an emoji, as users give them.
    return {PersoVaultPublicDescription{2, QStringLiteral("Family")},
            PersoVaultPublicDescription{3, QStringLiteral("Personal \U0001F511")}, pro};
}

const ScreenshotRegistration empty(QStringLiteral("vault-list-empty"), [] { return window(); });

// The vaults are set once the window exists; the page sees them because it was given the address
// of this same list.
const ScreenshotRegistration withVaults(QStringLiteral("vault-list-vaults"), [] {
    ShotState* state = nullptr;
    auto app = window(state);
    state->vaults.setValue(someVaults());
    return app;
});

// The menu is a popup window of its own, which a grab of the main window would miss;
// grabWithPopups draws it in.
const ScreenshotRegistration vaultMenu(QStringLiteral("vault-list-vault-menu"), [] {
    ShotState* state = nullptr;
    auto app = window(state);
    state->vaults.setValue(someVaults());
    // Opened once the window has its size, as a press on the dots would.
    QTimer::singleShot(0, app.get(), [screen = QPointer<Page>(app->navigator().currentPage())] {
        // Runs from the event loop, after the test has resized and shown the window. If the page
        // is gone by then, the QPointer is null and the cast gives null. front() needs at least
        // one tile, which someVaults provides.
        if (auto* list = qobject_cast<VaultListScreen*>(screen.data())) list->tiles().front()->menuButton()->click();
    });
    return app;
});

// The dialog is put up directly, without going through a tile's menu. Its texts are functions that
// call qtTrId, which reads the language installed at the time of the call.
const ScreenshotRegistration deletion(QStringLiteral("vault-list-delete-confirmation"), [] {
    ShotState* state = nullptr;
    auto app = window(state);
    state->vaults.setValue(someVaults());
    app->navigator().dialogs().show(new ConfirmationDialog(
        [] { return qtTrId("dialog_cancel"); }, [] { return qtTrId("vault_list_delete_perso_text"); },
        [] { return qtTrId("dialog_delete"); },
        ConfirmationOptions{[] { return qtTrId("vault_list_delete_perso_title"); }, std::nullopt, "danger"}));
    return app;
});

const ScreenshotRegistration deletionFailed(QStringLiteral("vault-list-delete-failed"), [] {
    ShotState* state = nullptr;
    auto app = window(state);
    state->vaults.setValue(someVaults());
    // The text is translated here and then fixed. That is enough, as the language is installed
    // before the shot is built and the shot is built anew for the other language.
    app->windowServices().toasts().error(qtTrId("vault_list_delete_failed"));
    return app;
});

// Plays a whole failed attempt: the dialog is shown, a password typed and the continue button
// clicked, and the check refuses whatever it is given. settle comes before the return so that the
// answer is dealt with before the window is handed over.
const ScreenshotRegistration unlockPrompt(QStringLiteral("unlock-password-wrong"), [] {
    ShotState* state = nullptr;
    auto app = window(state);
    state->vaults.setValue(someVaults());
    PasswordDialogRequest request;
    request.message = qtTrId("unlock_password_message");
    request.vaultNameDescriptors = {QStringLiteral("Family")};
    request.onCheckPassword = [](QString) -> QCoro::Task<CheckPasswordResult> { co_return CheckPasswordFailed{}; };
    request.onForgotPasswordPressed = [] {};
    auto* dialog = new UnlockPasswordDialog(request);
    app->navigator().dialogs().show(dialog);
    dialog->passwordField()->field()->setText(QStringLiteral("not-this-one"));
    dialog->continueButton()->click();
    testing::settle();
    return app;
});

// The check answers that the next try is allowed only at a given time, which makes the dialog
// count down.
const ScreenshotRegistration unlockBlocked(QStringLiteral("unlock-password-countdown"), [] {
    ShotState* state = nullptr;
    auto app = window(state);
    state->vaults.setValue(someVaults());
    // The callback and the dialog share this clock. As the shot does not advance it, the time left
    // is the full 125 seconds, 2 minutes and 5 seconds, in each image. With a real clock the
    // figure could differ from run to run.
    auto clock = std::make_shared<testing::FakeClock>();
    PasswordDialogRequest request;
    request.message = qtTrId("unlock_password_message");
    request.vaultNameDescriptors = {QStringLiteral("Family")};
    request.onCheckPassword = [clock](QString) -> QCoro::Task<CheckPasswordResult> {
        co_return CheckPasswordTemporized{clock->now().addSeconds(125)};
    };
    // The fake timers go in with the fake clock, so no tick changes the countdown while the image
    // is taken.
    auto* dialog = new UnlockPasswordDialog(request, nullptr, clock, &state->timers);
    app->navigator().dialogs().show(dialog);
    dialog->passwordField()->field()->setText(QStringLiteral("guess-number-six"));
    dialog->continueButton()->click();
    testing::settle();
    return app;
});

// CheckPasswordError says that the check itself broke down, where CheckPasswordFailed above says
// that the password was wrong. The request also names no vault and gives no action for a forgotten
// password.
const ScreenshotRegistration unlockCheckFailed(QStringLiteral("password-dialog-check-failed"), [] {
    ShotState* state = nullptr;
    auto app = window(state);
    state->vaults.setValue(someVaults());
    PasswordDialogRequest request;
    request.message = qtTrId("unlock_password_message");
    request.onCheckPassword = [](QString) -> QCoro::Task<CheckPasswordResult> { co_return CheckPasswordError{}; };
    auto* dialog = new PasswordDialog(request);
    app->navigator().dialogs().show(dialog);
    dialog->passwordField()->field()->setText(QStringLiteral("typed"));
    dialog->continueButton()->click();
    testing::settle();
    return app;
});

// Continue is pressed with nothing typed. No onCheckPassword is given, so the message in the image
// is the dialog's own and not the result of a check.
const ScreenshotRegistration unlockRequired(QStringLiteral("password-dialog-empty-required"), [] {
    ShotState* state = nullptr;
    auto app = window(state);
    state->vaults.setValue(someVaults());
    PasswordDialogRequest request;
    request.message = qtTrId("unlock_password_message");
    request.vaultNameDescriptors = {QStringLiteral("Family")};
    request.onForgotPasswordPressed = [] {};
    auto* dialog = new PasswordDialog(request);
    app->navigator().dialogs().show(dialog);
    dialog->continueButton()->click();
    testing::settle();
    return app;
});

// Takes its text from unlockErrorText, so the image follows the wording used for this error value.
const ScreenshotRegistration unlockError(QStringLiteral("unlock-error-toast"), [] {
    ShotState* state = nullptr;
    auto app = window(state);
    state->vaults.setValue(someVaults());
    app->windowServices().toasts().error(unlockErrorText(UiStoryOnSelectVaultForUnlockErrors::connectionIssue));
    return app;
});

// The shots show every choice, as the program does once each set-up page exists.
CreateVaultViewModel::Dependencies everyKind() {
    CreateVaultViewModel::Dependencies deps;
    // The story has to be present for the pro choice to be offered. It ends without calling any
    // callback, so choosing pro leaves the page waiting, and the shots add the toast or the loader
    // themselves.
    deps.storyCreateProVaultWithPreconfig = [](CreateProVaultWithPreconfigCallbacks) -> QCoro::Task<void> {
        co_return;
    };
    return deps;
}

// Filled by position: three actions that do nothing and a last member left empty. A member added
// to or moved within Dependencies changes what these stand for.
CreatePersoVaultViewModel::Dependencies everyWay() {
    return {[] {}, [] {}, [] {}, {}};
}

const ScreenshotRegistration createVault(QStringLiteral("create-vault"), [] {
    auto app = window();
    app->navigator().push(new CreateVaultScreen(everyKind()));
    return app;
});

// The stub of everyKind reports nothing, so the toast for an unregistered user is raised by hand
// after the choice.
const ScreenshotRegistration createVaultPro(QStringLiteral("create-vault-pro-not-registered"), [] {
    auto app = window();
    auto* page = new CreateVaultScreen(everyKind());
    app->navigator().push(page);
    page->viewModel().choose(CreateVaultChoice::pro);
    app->windowServices().toasts().error(qtTrId("create_vault_pro_not_registered"));
    return app;
});

const ScreenshotRegistration createVaultVerifying(QStringLiteral("create-vault-pro-verifying"), [] {
    ShotState* state = nullptr;
    auto app = window(state);
    auto* page = new CreateVaultScreen(everyKind());
    app->navigator().push(page);
    page->viewModel().choose(CreateVaultChoice::pro);
    // Set last, over a page where pro is already chosen, to show the moment between the choice and
    // the answer.
    state->loading.setValue({true, proSetupBankVerification(QStringLiteral("ACME Industries"))});
    return app;
});

const ScreenshotRegistration createPerso(QStringLiteral("create-perso-vault"), [] {
    auto app = window();
    auto* page = new CreatePersoVaultScreen(everyWay());
    app->navigator().push(page);
    page->viewModel().choose(PersoVaultCreationChoice::sync);
    return app;
});

const ScreenshotRegistration createVirgin(QStringLiteral("create-virgin-vault"), [] {
    auto app = window();
    app->navigator().push(new CreateVirginVaultScreen({}));
    return app;
});

// Only "Family" counts as taken, and that is the name typed. The terms are accepted as well, so
// the name is the one thing left that stands in the way.
const ScreenshotRegistration createVirginTaken(QStringLiteral("create-virgin-vault-name-taken"), [] {
    auto app = window();
    CreateVirginVaultViewModel::Dependencies deps;
    deps.isVaultNameTaken = [](const QString& name) { return name == QStringLiteral("Family"); };
    auto* page = new CreateVirginVaultScreen(std::move(deps));
    app->navigator().push(page);
    page->nameField()->setText(QStringLiteral("Family"));
    // The view model gets the name directly too, since setText on the field does not emit
    // textEdited.
    page->viewModel().setName(QStringLiteral("Family"));
    page->termsCheckBox()->setChecked(true);
    return app;
});

// Nothing is created: the form is filled in with no story behind it, and the success toast is
// raised over the page while it is still open.
const ScreenshotRegistration createVirginReady(QStringLiteral("create-virgin-vault-created"), [] {
    auto app = window();
    auto* page = new CreateVirginVaultScreen({});
    app->navigator().push(page);
    page->nameField()->setText(QStringLiteral("Holidays"));
    page->viewModel().setName(QStringLiteral("Holidays"));
    page->termsCheckBox()->setChecked(true);
    app->windowServices().toasts().success(qtTrId("vault_created").arg(QStringLiteral("Holidays")));
    return app;
});

// Opens the page for a personal or a pro vault; `pro` decides whether special characters are
// required. The page keeps a pointer to `timers`, so callers pass the ones in the shot's state,
// which lives as long as the window.
CreateMasterPasswordScreen* masterPasswordPage(App& app, bool pro, TimerFactory& timers) {
    CreateMasterPasswordViewModel::Dependencies deps;
    deps.title = qtTrId("master_password_choose_title");
    deps.requireSpecialCharacters = pro;
    std::uint32_t next = 11;
    // A fixed sequence instead of chance, so that what the page draws is the same in each run.
    // From 11 the values are 348, 10795 and 334652, which give 8, 5 and 2 for a bound of 10.
    // Overflow wraps, as the type is unsigned; a bound of zero is not allowed. A copy of the
    // function carries on its own sequence from where it was copied.
    deps.draw = [next](std::uint32_t bound) mutable { return (next = next * 31 + 7) % bound; };
    // Has to come before deps is moved into the page.
    CreateMasterPasswordScreen::applyLanguage(deps);
    auto* page = new CreateMasterPasswordScreen(std::move(deps), &timers);
    app.navigator().push(page);
    return page;
}

const ScreenshotRegistration masterPasswordEmpty(QStringLiteral("create-master-password-empty"), [] {
    ShotState* state = nullptr;
    auto app = window(state);
    masterPasswordPage(*app, false, state->timers);
    return app;
});

const ScreenshotRegistration masterPassword(QStringLiteral("create-master-password"), [] {
    ShotState* state = nullptr;
    auto app = window(state);
    auto* page = masterPasswordPage(*app, false, state->timers);
    page->passwordField()->field()->setText(QStringLiteral("Correct-Horse-Battery-42"));
    page->repeatField()->field()->setText(QStringLiteral("Correct-Horse-Battery-42"));
    // Fires whatever the page has put off by up to a second after the typing; without it the image
    // would show the page before it reacted.
    state->timers.advance(std::chrono::seconds(1));
    // Takes the strength display to its end state, so that the image does not catch it halfway.
    page->strengthWidget()->finishAnimation();
    return app;
});

const ScreenshotRegistration masterPasswordWeak(QStringLiteral("create-master-password-weak"), [] {
    ShotState* state = nullptr;
    auto app = window(state);
    auto* page = masterPasswordPage(*app, false, state->timers);
    page->passwordField()->field()->setText(QStringLiteral("password1"));
    page->repeatField()->field()->setText(QStringLiteral("password1"));
    state->timers.advance(std::chrono::seconds(1));
    page->strengthWidget()->finishAnimation();
    return app;
});

// The repeated text "abx" departs from "abcdef<" at its third character, so it is not just an
// unfinished repetition. With the pro rules on, the page has errors to show for both fields.
const ScreenshotRegistration masterPasswordPro(QStringLiteral("create-master-password-pro-errors"), [] {
    ShotState* state = nullptr;
    auto app = window(state);
    auto* page = masterPasswordPage(*app, true, state->timers);
    page->passwordField()->field()->setText(QStringLiteral("abcdef<"));
    page->repeatField()->field()->setText(QStringLiteral("abx"));
    state->timers.advance(std::chrono::seconds(1));
    page->strengthWidget()->finishAnimation();
    return app;
});

const ScreenshotRegistration chooseVault(QStringLiteral("choose-vault-to-unlock"), [] {
    ShotState* state = nullptr;
    auto app = window(state);
    state->vaults.setValue(someVaults());
    ChooseVaultToUnlockViewModel::Dependencies deps;
    deps.vaultList = &state->vaults;
    // The list behind deps is the one the home page observes, so both pages show the same vaults.
    app->navigator().push(new ChooseVaultToUnlock(chooseVaultToUnlockMessage(ChooseVaultToUnlockReason::totp), deps));
    return app;
});

}  // namespace vault_list_screenshots
}  // namespace
}  // namespace kelvaro
