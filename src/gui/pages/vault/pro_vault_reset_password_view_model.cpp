/*
 * Keeps the typed code and its error in one state value and runs the two reset stories with it.
 * Edits, a new request and a failed check for emptiness all build a changed copy and hand it to
 * _set, which announces it through changed(). The stories report back through callbacks built
 * afresh for each run.
 */
#include "gui/pages/vault/pro_vault_reset_password_view_model.h"

#include "foundation/exceptions/kelvaro_exception.h"
#include "gui/l10n/exception_translations.h"

namespace kelvaro {

ProVaultResetPasswordViewModel::ProVaultResetPasswordViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), _d(std::move(dependencies)) {}

ProVaultResetPasswordViewModel::~ProVaultResetPasswordViewModel() {
    *_alive = false;
}

// An equal state ends here, so setting the same code twice emits changed() once at most.
void ProVaultResetPasswordViewModel::_set(ProVaultResetPasswordState next) {
    if (next == _state) return;
    _state = std::move(next);
    emit changed();
}

void ProVaultResetPasswordViewModel::onCodeChanged(const QString& code) {
    auto next = _state;
    next.code = code;
    // Only a non-empty code lifts the error; emptying the field leaves it as it was.
    if (!code.isEmpty()) next.codeError.reset();
    _set(std::move(next));
}

QCoro::Task<void> ProVaultResetPasswordViewModel::onRequestReset() {
    // A new request makes an older code useless.
    auto next = _state;
    next.code.clear();
    _set(std::move(next));
    if (!_d.storyRequest) co_return;
    RequestMasterPasswordResetCallbacks cb;
    // The callbacks hold copies of the functions they need, not this, so they don't depend on the
    // view model's lifetime.
    cb.onMailSent = [toast = _d.successToast] {
        if (toast) toast(qtTrId("pro_reset_mail_sent"));
    };
    cb.onPendingAdminCheck = [toast = _d.successToast] {
        if (toast) toast(qtTrId("pro_reset_sent_to_admin"));
    };
    cb.onError = [toast = _d.errorToast](StoryFailure failure) {
        if (toast) toast(errorText(failure.get()));
    };
    auto story = _d.storyRequest(_d.vaultIndex, std::move(cb));
    co_await std::move(story);
}

QCoro::Task<void> ProVaultResetPasswordViewModel::onVerify() {
    // An empty code never reaches the story: the error is set and the coroutine ends.
    if (_state.code.isEmpty()) {
        auto next = _state;
        next.codeError = qtTrId("dialog_field_required");
        _set(std::move(next));
        co_return;
    }
    if (!_d.storyVerify) co_return;
    VerifyMasterPasswordResetCodeCallbacks cb;
    cb.askNewPassword = _d.chooseNewPassword;
    cb.onSuccess = [toast = _d.successToast, popToRoot = _d.popToRoot] {
        if (toast) toast(qtTrId("master_password_defined"));
        if (popToRoot) popToRoot();
    };
    cb.onOpened = _d.openVaultScreen;
    cb.onError = [toast = _d.errorToast](StoryFailure failure) {
        // The kind's name, never the message: it may quote the server.
        const QString kind = failure ? QString::fromLatin1(failure->className()) : QString();
        if (toast) toast(qtTrId("cannot_verify_reset_token_error").arg(kind));
    };
    auto story = _d.storyVerify(_state.code, _d.vaultIndex, std::move(cb));
    co_await std::move(story);
}

}  // namespace kelvaro
