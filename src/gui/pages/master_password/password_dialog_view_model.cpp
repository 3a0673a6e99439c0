/*
 * Runs the password prompt without any widgets: it holds the state, decides when a try may start
 * and turns the outcome into an error, a retry date or the end of the prompt. Changes to the state
 * are announced by changed(), after which the view reads state() again. Every ending started here
 * goes through _finish, which lets only the first one reach the callback. A check may outlast the
 * prompt, so _submit looks at both the object and _finished once it resumes.
 */
#include "gui/pages/master_password/password_dialog_view_model.h"

#include "gui/l10n/exception_translations.h"

#include <exception>

namespace kelvaro {

PasswordDialogViewModel::PasswordDialogViewModel(PasswordDialogRequest request,
                                                 std::function<void(std::optional<QString>)> finish, QObject* parent)
    : QObject(parent), _request(std::move(request)), _finishDialog(std::move(finish)) {}

QString PasswordDialogViewModel::title() const {
    return _request.vaultNameDescriptors.isEmpty() ? _request.message
                                                   : _request.vaultNameDescriptors.join(QLatin1Char('\n'));
}

std::optional<QString> PasswordDialogViewModel::messageUnderTitle() const {
    if (_request.vaultNameDescriptors.isEmpty()) return std::nullopt;
    return _request.message;
}

void PasswordDialogViewModel::setText(const QString& text) {
    // An equal text emits nothing. An error from the last try stays while the user types and is
    // cleared by the next submit.
    if (text == _state.text) return;
    _state.text = text;
    emit changed();
}

void PasswordDialogViewModel::setObscured(bool obscured) {
    if (obscured == _state.obscured) return;
    _state.obscured = obscured;
    emit changed();
}

void PasswordDialogViewModel::_finish(std::optional<QString> password) {
    if (_finished) return;
    // Set before the callback, so that a call made back into this object while the dialog closes
    // finds it finished already.
    _finished = true;
    if (_finishDialog) _finishDialog(std::move(password));
}

void PasswordDialogViewModel::cancel() {
    _finish(std::nullopt);
}

void PasswordDialogViewModel::forgotPassword() {
    // Copied first, so that running it after _finish does not depend on this object outliving the
    // close.
    auto forgot = _request.onForgotPasswordPressed;
    _finish(std::nullopt);
    if (forgot) forgot();
}

void PasswordDialogViewModel::clearRetryDate() {
    if (!_state.retryDate) return;
    _state.retryDate.reset();
    emit changed();
}

QCoro::Task<void> PasswordDialogViewModel::submit() {
    // The coroutine gets a QPointer by value instead of using this, so it can tell after the wait
    // whether the object still exists.
    return _submit(this);
}

QCoro::Task<void> PasswordDialogViewModel::_submit(QPointer<PasswordDialogViewModel> self) {
    // One check at a time, and none while tries are blocked. Runs at once up to the check, so
    // a second press sees the first one's flag.
    if (!self || !self->canContinue()) co_return;
    self->_state.error.reset();
    const QString candidate = self->_state.text;
    if (candidate.isEmpty()) {
        self->_state.error = qtTrId("dialog_field_required");
        emit self->changed();
        co_return;
    }
    // With no check to run, the typed text is accepted as it is. The signal comes first so that
    // the view drops an error cleared above.
    if (!self->_request.onCheckPassword) {
        emit self->changed();
        self->_finish(candidate);
        co_return;
    }
    self->_state.checking = true;
    emit self->changed();
    std::optional<CheckPasswordResult> result;
    std::exception_ptr failure;
    // Covers both a throw from the callback itself and one that arrives through the awaited task.
    try {
        auto check = self->_request.onCheckPassword(candidate);
        result = co_await std::move(check);
    } catch (...) {
        failure = std::current_exception();
    }
    // The object may have been destroyed or the prompt closed during the wait; self is tested
    // first because _finished is read through it.
    if (!self || self->_finished) co_return;
    self->_state.checking = false;
    if (result && std::holds_alternative<CheckPasswordSuccess>(*result)) {
        self->_finish(candidate);
        co_return;
    }
    // Tested before the other outcomes because result is empty after an exception and must not be
    // dereferenced.
    if (failure) {
        // The check itself failed: say so, never as a wrong password.
        self->_state.error = errorText(failure);
    } else if (std::holds_alternative<CheckPasswordFailed>(*result)) {
        self->_state.error = qtTrId("unlock_password_wrong");
    } else if (const auto* temporized = std::get_if<CheckPasswordTemporized>(&*result)) {
        // The date makes canContinue() false until clearRetryDate() removes it; no error text is
        // set alongside.
        self->_state.retryDate = temporized->until;
    } else if (const auto* error = std::get_if<CheckPasswordError>(&*result)) {
        self->_state.error = errorText(error->exception.get());
    }
    emit self->changed();
    emit self->refused();
}

}  // namespace kelvaro
