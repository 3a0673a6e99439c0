/*
 * Holds the state and the rules of the three pages, without any widgets. A setter stores the text
 * and emits changed; submit clears old errors, checks the text where there is a format to check,
 * and then runs a story given as a dependency. The story answers through callbacks that write an
 * error into the state, open the next page or show a toast. Since a page may close while its story
 * runs, callbacks that touch the view model go through a QPointer. Dependencies that were not
 * supplied are skipped.
 */
#include "gui/pages/pro_setup/pro_setup_view_models.h"

#include "business_logic/services/helpers/regexp.h"
#include "foundation/async.h"
#include "foundation/exceptions/exceptions.h"
#include "gui/l10n/exception_translations.h"
#include "gui/l10n/localization.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUrl>

namespace kelvaro {

// Just an empty text counts as missing. Spaces alone pass the first test, are trimmed to an empty
// address and are reported as invalid instead.
std::optional<QString> urlValidator(const QString& text) {
    if (text.isEmpty()) return qtTrId("dialog_field_required");
    // Read as the set-up story reads it: a space or a lone "%" in the path or query is the user's text, not a fault.
    const QUrl uri(text.trimmed(), QUrl::TolerantMode);
    // Exactly these two schemes: a custom scheme that merely contains "http" is no web address.
    const bool web = uri.scheme() == QLatin1String("http") || uri.scheme() == QLatin1String("https");
    // A bare host name fails because it has no scheme, and a scheme followed directly by a path
    // fails because it has no host. Capitals in the scheme do no harm, as QUrl lowers them.
    if (!uri.isValid() || !web || uri.host().isEmpty()) return qtTrId("account_form_invalid_url");
    return std::nullopt;
}

// The lower-case copy serves the match alone; the address is kept and submitted with the letters
// as typed. Unlike the web address, it is not trimmed.
std::optional<QString> emailValidator(const QString& text) {
    if (text.isEmpty()) return qtTrId("dialog_field_required");
    // The pattern knows lower-case letters only; the address is compared without case.
    if (!emailRegExp().match(text.toLower()).hasMatch()) return qtTrId("pro_setup_invalid_email");
    return std::nullopt;
}

// ---- The set-up address ----

CreateProVaultViewModel::CreateProVaultViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), _dependencies(std::move(dependencies)) {
    if (!_dependencies.url) return;
    // Set without emitting changed: nobody can be connected during construction, and the page
    // reads the state once it is built.
    _state.url = *_dependencies.url;
    // The submission may be queued, and the page can be closed before it runs; the guarded pointer
    // is then null and nothing happens.
    QPointer<CreateProVaultViewModel> self(this);
    auto submitOnce = [self] {
        if (self) detach(self->submit(), QStringLiteral("CreateProVaultScreen.submit"));
    };
    if (_dependencies.afterFrame)
        _dependencies.afterFrame(std::move(submitOnce));
    else
        submitOnce();
}

void CreateProVaultViewModel::setUrl(const QString& url) {
    // An unchanged text emits nothing, which spares the page a needless render.
    if (url == _state.url) return;
    _state.url = url;
    emit changed();
}

void CreateProVaultViewModel::onBackPressed() {
    if (_dependencies.back) _dependencies.back();
}

void CreateProVaultViewModel::_setError(std::optional<QString> error) {
    _state.error = std::move(error);
    emit changed();
}

// The signal goes out before the server check, so old errors vanish while it runs. An empty
// address sets the field error and ends here, without a check.
QCoro::Task<void> CreateProVaultViewModel::submit() {
    _state.error.reset();
    _state.fieldError = urlValidator(_state.url);
    emit changed();
    if (_state.fieldError) co_return;
    // Nothing after this await touches the view model, which may have been deleted in the
    // meantime; keep it so when adding steps.
    co_await onContinuePressed();
}

// Each failure of the check gets its own text in the form's error line, and success opens the next
// page. The no-preset callback stays unset, since an address is given here.
QCoro::Task<void> CreateProVaultViewModel::onContinuePressed() {
    if (!_dependencies.storyCreateProVaultWithUrl) co_return;
    QPointer<CreateProVaultViewModel> self(this);
    const auto setError = [self](QString text) {
        if (self) self->_setError(std::move(text));
    };
    CreateProVaultWithPreconfigCallbacks callbacks;
    callbacks.loaderText = [](QString company) { return proSetupBankVerification(company); };
    callbacks.onServerNotFound = setError;
    callbacks.onHostLookupFailed = [setError] { setError(qtTrId("create_vault_pro_dns_failed")); };
    callbacks.onServerNotRegistered = [setError] { setError(qtTrId("create_vault_pro_not_registered")); };
    callbacks.onOtherFailure = [setError] { setError(qtTrId("pro_setup_url_error")); };
    // The error is cleared before the next page opens, so a user who comes back finds none left
    // over. If this page has closed, the late answer opens nothing.
    callbacks.onSuccess = [self](ProVaultConfig config, QString url) {
        if (!self) return;
        self->_setError(std::nullopt);
        if (self->_dependencies.openProVaultEmailSetup)
            self->_dependencies.openProVaultEmailSetup(std::move(config), std::move(url));
    };
    // The address is passed by value, so edits made during the check do not alter what is being
    // checked.
    auto story = _dependencies.storyCreateProVaultWithUrl(_state.url, std::move(callbacks));
    co_await std::move(story);
}

// ---- The professional e-mail ----

ProVaultEmailSetupViewModel::ProVaultEmailSetupViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), _dependencies(std::move(dependencies)) {}

void ProVaultEmailSetupViewModel::setEmail(const QString& email) {
    if (email == _state.email) return;
    _state.email = email;
    emit changed();
}

void ProVaultEmailSetupViewModel::onBackPressed() {
    if (_dependencies.back) _dependencies.back();
}

// Same order as for the web address: a faulty e-mail stops here with a field error and never
// reaches the story.
QCoro::Task<void> ProVaultEmailSetupViewModel::submit() {
    _state.error.reset();
    _state.fieldError = emailValidator(_state.email);
    emit changed();
    if (_state.fieldError) co_return;
    co_await onContinuePressed();
}

QCoro::Task<void> ProVaultEmailSetupViewModel::onContinuePressed() {
    if (!_dependencies.storyProSetupSubmitEmail) co_return;
    QPointer<ProVaultEmailSetupViewModel> self(this);
    const auto setError = [self](QString text) {
        if (!self) return;
        self->_state.error = std::move(text);
        emit self->changed();
    };
    ProSetupSubmitEmailCallbacks callbacks;
    // Holds its own copy of popToRoot and not the view model, so the way back to the vault list
    // works even if this page has gone.
    callbacks.openVault = [popToRoot = _dependencies.popToRoot] {
        if (popToRoot) popToRoot();
    };
    // Opening the code page does depend on this page: once it is closed, the callback does
    // nothing.
    callbacks.needsConfirmation = [self](std::int64_t vaultIndex) {
        if (self && self->_dependencies.openEmailConfirmation) self->_dependencies.openEmailConfirmation(vaultIndex);
    };
    callbacks.onError = [setError](StoryFailure failure) { setError(errorText(failure.get())); };
    callbacks.onUnexpectedError = [setError] { setError(genericErrorText()); };
    auto story = _dependencies.storyProSetupSubmitEmail(_state.email, std::move(callbacks));
    co_await std::move(story);
}

// ---- The e-mailed code ----

EmailConfirmationViewModel::EmailConfirmationViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), _dependencies(std::move(dependencies)) {
    if (!_dependencies.vaultList) return;
    // The present list is read at once, so the first render already shows the company and the
    // address; the subscription brings later changes.
    _follow(_dependencies.vaultList->value());
    // The callback uses the bare this pointer. The subscription is the last member declared, so it
    // is destroyed before the state the callback writes to.
    _listSubscription = _dependencies.vaultList->subscribe([this](const std::vector<VaultPublicDescription>& vaults) {
        _follow(vaults);
        emit changed();
    });
}

// Does not emit changed itself; the caller does so where somebody may be listening.
void EmailConfirmationViewModel::_follow(const std::vector<VaultPublicDescription>& vaults) {
    // A vault that has just left the list (revoked while the page closes) leaves the lines empty.
    _state.bankName.clear();
    _state.email.clear();
    for (const auto& vault : vaults) {
        const auto* pro = std::get_if<ProVaultPublicDescription>(&vault);
        // Compares the vault's own index, not its place in the list: index 3 finds that vault even
        // if it stands first. Vaults of other kinds are skipped.
        if (!pro || pro->index != _dependencies.vaultIndex) continue;
        _state.bankName = pro->config.bankName;
        _state.email = pro->email;
        return;
    }
}

void EmailConfirmationViewModel::setCode(const QString& code) {
    if (code == _state.code) return;
    _state.code = code;
    emit changed();
}

// No check comes before the story, so even an empty code is passed on for it to judge.
QCoro::Task<void> EmailConfirmationViewModel::submit() {
    _state.error.reset();
    emit changed();
    co_await onValidatePressed();
}

QCoro::Task<void> EmailConfirmationViewModel::onValidatePressed() {
    if (!_dependencies.storyValidateEmail) co_return;
    QPointer<EmailConfirmationViewModel> self(this);
    // Copied out so that the callbacks for success and revocation still work after the view model
    // is gone.
    const auto popToRoot = _dependencies.popToRoot;
    const auto errorToast = _dependencies.errorToast;
    ProValidateEmailCallbacks callbacks;
    callbacks.onSuccess = [popToRoot] {
        if (popToRoot) popToRoot();
    };
    // The page closes in this case, so the reason goes into a toast; an error line would disappear
    // with the page.
    callbacks.revoked = [popToRoot, errorToast](StoryFailure failure) {
        if (errorToast) errorToast(errorText(failure.get()));
        if (popToRoot) popToRoot();
    };
    // The typed code stays in the field beside the error, so the user can correct it and try
    // again.
    callbacks.onError = [self](StoryFailure failure) {
        if (!self) return;
        self->_state.error = errorText(failure.get());
        emit self->changed();
    };
    // An unexpected failure is shown as a toast and leaves the field's error line empty, as submit
    // has already cleared it.
    callbacks.onUnexpectedError = [errorToast] {
        if (errorToast) errorToast(genericErrorText());
    };
    auto story = _dependencies.storyValidateEmail(_state.code, std::move(callbacks));
    co_await std::move(story);
}

QCoro::Task<void> EmailConfirmationViewModel::onResendEmailPressed() {
    if (!_dependencies.storyResendEmail) co_return;
    QPointer<EmailConfirmationViewModel> self(this);
    const auto setError = [self](QString text) {
        if (!self) return;
        self->_state.error = std::move(text);
        emit self->changed();
    };
    ProResendEmailCallbacks callbacks;
    // Clearing the error and the code and raising the counter come before one signal, so a single
    // render empties the field and gives it the focus.
    callbacks.emailSent = [self, infoToast = _dependencies.infoToast] {
        if (self) {
            self->_state.error.reset();
            self->_state.code.clear();
            ++self->_state.focusRequests;
            emit self->changed();
        }
        // Outside the test of self, so the user learns that the e-mail was sent even after leaving
        // the page.
        if (infoToast) infoToast(qtTrId("pro_setup_email_sent"));
    };
    callbacks.onError = [setError](StoryFailure failure) { setError(errorText(failure.get())); };
    // Unlike in validation, an unexpected failure here goes into the error line, and the typed
    // code is kept.
    callbacks.onUnexpectedError = [setError] { setError(genericErrorText()); };
    auto story = _dependencies.storyResendEmail(std::move(callbacks));
    co_await std::move(story);
}

}  // namespace kelvaro
