// The pro vault set-up pages in each of their states, as the screenshot program shows them.
#include "foundation/exceptions/exceptions.h"
#include "gui/frame/app.h"
#include "gui/frame/navigator.h"
#include "gui/l10n/localization.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/pages/pro_setup/pro_setup_screens.h"
#include "gui/pages/vault_list/vault_list_screen.h"
#include "gui/screenshots/screenshot_registry.h"

#include "gui/gui_test_support.h"
#include "support/fake_clock.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace kelvaro {
namespace {
namespace pro_setup_screenshots {

// Owns what the pages of one shot observe, for as long as its window lives.
struct ProShotState {
    // App keeps the address of this value, so setting it after the window is built changes the
    // loader shown; addressShot uses that for its verifying state.
    Observable<LoadingState> loading;
    testing::FakeTimerFactory timers;
    Observable<std::vector<VaultPublicDescription>> vaults;
    // No shot here sets it, so the home page is told of no initial pro vault.
    Observable<std::optional<std::int64_t>> initialIndex;
};

// Builds a window over its home page and hands the state out through `state`, so that the caller
// can still change what the pages observe. The state is deleted on the window's destroyed signal:
// a caller must neither delete it nor use the pointer once the window is gone.
std::unique_ptr<App> proWindow(ProShotState*& state) {
    state = new ProShotState();
    ProVaultPublicDescription vault;
    // confirmationShot names its vault by the same index, 2, and looks it up in this list, so the
    // two numbers must change together.
    vault.index = 2;
    vault.email = QStringLiteral("ann.smith@acme-industries.com");
    vault.config.bankName = QStringLiteral("ACME Industries");
    state->vaults.setValue({vault});
    AppOptions options;
    options.loadingState = &state->loading;
    options.timers = &state->timers;
    // `state` is a reference parameter, but the capture copies the pointer itself, so the function
    // does not depend on the caller's local variable, which is gone when the shot's builder
    // returns.
    options.home = [state] {
        VaultListViewModel::Dependencies deps;
        deps.vaultList = &state->vaults;
        deps.initialProVaultIndexNotifier = &state->initialIndex;
        deps.openSettings = [] {};
        deps.showBrowserExtensionSetups = [] {};
        return new VaultListScreen(std::move(deps), QStringLiteral("6.0.0"));
    };
    auto app = std::make_unique<App>(std::move(options));
    QObject::connect(app.get(), &QObject::destroyed, [state] { delete state; });
    return app;
}

// The address page after the user typed `url` and pressed Continue, the server check answering
// through `outcome`.
std::unique_ptr<QWidget> addressShot(QString url, std::function<void(CreateProVaultWithPreconfigCallbacks&)> outcome,
                                     bool verifying = false) {
    ProShotState* state = nullptr;
    auto app = proWindow(state);
    CreateProVaultViewModel::Dependencies deps;
    // Stands in for the server check. An empty `outcome` ends the story without calling back, so
    // whatever the page then shows comes from the page and its view model alone.
    deps.storyCreateProVaultWithUrl = [outcome](QString, CreateProVaultWithPreconfigCallbacks cb) -> QCoro::Task<void> {
        if (outcome) outcome(cb);
        co_return;
    };
    auto* page = new CreateProVaultScreen(std::move(deps));
    app->navigator().push(page);
    // An empty address leaves the page as it opens, with nothing submitted.
    if (!url.isEmpty()) {
        page->urlField()->setText(url);
        // QLineEdit::setText does not emit textEdited, so the view model is given the same text
        // directly instead of counting on the field to pass it on; submit works on the view model.
        page->viewModel().setUrl(url);
        testing::start(page->viewModel().submit());
    }
    // The stubbed story never touches the loader, so the verification in progress is put there by
    // hand, after the submission.
    if (verifying) state->loading.setValue({true, proSetupBankVerification(QStringLiteral("ACME Industries"))});
    return app;
}

// Works as addressShot does, one page later: the bank and its address are given as already known,
// and a non-empty email is typed and submitted with `outcome` as the answer.
std::unique_ptr<QWidget> emailShot(QString email, std::function<void(ProSetupSubmitEmailCallbacks&)> outcome) {
    ProShotState* state = nullptr;
    auto app = proWindow(state);
    ProVaultEmailSetupViewModel::Dependencies deps;
    deps.bankConfig = ProVaultConfig{QStringLiteral("ACME Industries"), false};
    deps.url = QStringLiteral("https://pro.acme-industries.com");
    deps.storyProSetupSubmitEmail = [outcome](QString, ProSetupSubmitEmailCallbacks cb) -> QCoro::Task<void> {
        if (outcome) outcome(cb);
        co_return;
    };
    auto* page = new ProVaultEmailSetupScreen(std::move(deps));
    app->navigator().push(page);
    if (!email.isEmpty()) {
        page->emailField()->setText(email);
        page->viewModel().setEmail(email);
        testing::start(page->viewModel().submit());
    }
    return app;
}

// Typing a code and asking for a new email are independent here: `validation` answers a submitted
// code, and a non-empty `resend` both presses the resend button's action and answers it. With
// neither, the page is shown as it opens.
std::unique_ptr<QWidget> confirmationShot(QString code, std::function<void(ProValidateEmailCallbacks&)> validation,
                                          std::function<void(ProResendEmailCallbacks&)> resend = {}) {
    ProShotState* state = nullptr;
    auto app = proWindow(state);
    EmailConfirmationViewModel::Dependencies deps;
    // The index of the vault that proWindow puts in the list.
    deps.vaultIndex = 2;
    deps.vaultList = &state->vaults;
    deps.storyValidateEmail = [validation](QString, ProValidateEmailCallbacks cb) -> QCoro::Task<void> {
        if (validation) validation(cb);
        co_return;
    };
    deps.storyResendEmail = [resend](ProResendEmailCallbacks cb) -> QCoro::Task<void> {
        if (resend) resend(cb);
        co_return;
    };
    // Toasts asked for by the page appear in this shot's own window, and so in its image.
    deps.errorToast = [window = app->windowServices()](QString text) { window.toasts().error(text); };
    deps.infoToast = [window = app->windowServices()](QString text) { window.toasts().info(text); };
    auto* page = new EmailConfirmationScreen(std::move(deps));
    app->navigator().push(page);
    if (!code.isEmpty()) {
        page->codeField()->setText(code);
        page->viewModel().setCode(code);
        testing::start(page->viewModel().submit());
    }
    // Runs even when no code was typed, which is how the "sent" shot gets its message.
    if (resend) testing::start(page->viewModel().onResendEmailPressed());
    return app;
}

// The builder runs once per image, four times in all for two languages and two sizes, and makes a
// new window and state each time. The name becomes part of the image's file name, so two shots
// with the same name would overwrite each other.
const ScreenshotRegistration url(QStringLiteral("pro-setup-url"), [] { return addressShot({}, {}); });
// No outcome is given, so the refusal of the xhttp scheme has to come from the page's own check.
const ScreenshotRegistration urlInvalid(QStringLiteral("pro-setup-url-invalid"),
                                        [] { return addressShot(QStringLiteral("xhttp://pro.acme"), {}); });
const ScreenshotRegistration urlVerifying(QStringLiteral("pro-setup-url-verifying"), [] {
    return addressShot(QStringLiteral("https://pro.acme-industries.com"), {}, true);
});
const ScreenshotRegistration urlFailed(QStringLiteral("pro-setup-url-failed"), [] {
    return addressShot(QStringLiteral("https://www.acme-industries.com"), [](auto& cb) { cb.onOtherFailure(); });
});
// The .invalid ending is reserved and never resolves, but nothing is looked up here: the failure
// is the scripted callback.
const ScreenshotRegistration urlUnresolved(QStringLiteral("pro-setup-url-dns-failed"), [] {
    return addressShot(QStringLiteral("https://pro.acme-industries.invalid"),
                       [](auto& cb) { cb.onHostLookupFailed(); });
});

const ScreenshotRegistration email(QStringLiteral("pro-setup-email"), [] { return emailShot({}, {}); });
const ScreenshotRegistration emailInvalid(QStringLiteral("pro-setup-email-invalid"),
                                          [] { return emailShot(QStringLiteral("ann.smith@"), {}); });
// A complete address, unlike "ann.smith@" above; the refusal comes from the exception handed to
// onError.
const ScreenshotRegistration emailRefused(QStringLiteral("pro-setup-email-refused"), [] {
    return emailShot(QStringLiteral("ann.smith@gmail.com"),
                     [](auto& cb) { cb.onError(std::make_shared<UnauthorizedEmailAddressException>()); });
});

const ScreenshotRegistration confirmation(QStringLiteral("pro-setup-email-confirmation"),
                                          [] { return confirmationShot({}, {}); });
const ScreenshotRegistration confirmationWrong(QStringLiteral("pro-setup-email-confirmation-wrong-code"), [] {
    return confirmationShot(QStringLiteral("12345678"),
                            [](auto& cb) { cb.onError(std::make_shared<WrongValidationCodeException>()); });
});
// "approved" has eight characters like "12345678" in the other shots; the answer depends on the
// exception, not on the text.
const ScreenshotRegistration confirmationAdmin(QStringLiteral("pro-setup-email-confirmation-awaiting-admin"), [] {
    return confirmationShot(QStringLiteral("approved"),
                            [](auto& cb) { cb.onError(std::make_shared<PendingAdminAuthorizationException>()); });
});
const ScreenshotRegistration confirmationSent(QStringLiteral("pro-setup-email-confirmation-sent"), [] {
    return confirmationShot({}, {}, [](auto& cb) { cb.emailSent(); });
});
// Goes through onUnexpectedError, the callback without an exception, where the two shots above use
// onError.
const ScreenshotRegistration confirmationRevoked(QStringLiteral("pro-setup-email-confirmation-failed"), [] {
    return confirmationShot(QStringLiteral("12345678"), [](auto& cb) { cb.onUnexpectedError(); });
});

}  // namespace pro_setup_screenshots
}  // namespace
}  // namespace kelvaro
