/*
 * Holds the state of the transfer-code forms and runs their submits. Every submit goes the same
 * way: _startSubmit checks the fields and sets busy, a story from the dependencies runs with a set
 * of callbacks, and _endSubmit clears busy. The callbacks carry copies of the shared functions
 * rather than the model, since a page may be left while its story runs; a QPointer tells
 * afterwards whether the model is still there.
 */
#include "gui/pages/pairing/pairing_view_models.h"

#include "gui/l10n/exception_translations.h"
#include "gui/pages/vault_creation/vault_creation_view_models.h"

#include <QPointer>

namespace kelvaro {

namespace {

// A program exception's own text, any other failure the generic one.
std::function<void(StoryFailure)> failureToast(const TransferCodeViewModel::Common& common) {
    return [toast = common.errorToast](StoryFailure failure) {
        if (toast) toast(failure ? errorText(failure.get()) : genericErrorText());
    };
}

std::function<void()> unexpectedFailureToast(const TransferCodeViewModel::Common& common) {
    return [toast = common.errorToast] {
        if (toast) toast(genericErrorText());
    };
}

// A task with an empty result, so that callers can await it just as they would a dialog.
QCoro::Task<std::optional<QString>> noAnswer() {
    co_return std::nullopt;
}

// The message is read when the dialog opens, in the language of that moment.
AskCheckedPassword withMessage(AskPasswordWithMessage ask, std::function<QString()> message) {
    return [ask = std::move(ask), message = std::move(message)](PasswordCheck check) {
        return ask ? ask(message(), std::move(check)) : noAnswer();
    };
}

QCoro::Task<std::optional<QString>> askIfShown(std::function<QCoro::Task<std::optional<QString>>()> ask) {
    return ask ? ask() : noAnswer();
}

}  // namespace

// ---- The shared form ----

TransferCodeViewModel::TransferCodeViewModel(Common common, QObject* parent)
    : QObject(parent), _common(std::move(common)) {}

std::optional<QString> TransferCodeViewModel::_nameError(const QString& name) const {
    return newVaultNameError(name, _common.isVaultNameTaken);
}

void TransferCodeViewModel::setName(const QString& name) {
    auto next = _state;
    next.name = name;
    // The name is checked at each edit, while the code gets no message until the first submit.
    next.nameError = _nameError(name);
    if (next == _state) return;
    _state = std::move(next);
    emit changed();
}

void TransferCodeViewModel::setCode(const QString& code) {
    auto next = _state;
    next.code = code;
    // Once the user was told, the message follows the corrections.
    if (_codeSubmitted) next.codeError = codeValidator(code);
    if (next == _state) return;
    _state = std::move(next);
    emit changed();
}

void TransferCodeViewModel::onBackPressed() {
    if (_common.back) _common.back();
}

bool TransferCodeViewModel::_startSubmit() {
    // Refuses a second submit while a story runs, whether it comes from the button or from Enter.
    if (_state.busy) return false;
    // Stays set from here on, so setCode checks each later edit even when this submit goes no
    // further.
    _codeSubmitted = true;
    auto next = _state;
    if (hasName()) next.nameError = _nameError(next.name);
    next.codeError = codeValidator(next.code);
    const bool valid = !next.nameError && !next.codeError;
    // busy and the messages go out in one signal. A bad name with a good code gives valid false:
    // the name's message shows and busy stays false, so the form can be sent again.
    next.busy = valid;
    if (next != _state) {
        _state = std::move(next);
        emit changed();
    }
    return valid;
}

void TransferCodeViewModel::_endSubmit() {
    if (!_state.busy) return;
    _state.busy = false;
    emit changed();
}

// ---- Pairing ----

VaultPairingViewModel::VaultPairingViewModel(Dependencies dependencies, QString code, QObject* parent)
    : TransferCodeViewModel(std::move(dependencies.common), parent), _d(std::move(dependencies)) {
    // The base has already taken dependencies.common, so _common is the one to read, not
    // _d.common. The code is set without a check, so a page opened from a link shows no message at
    // first.
    _state.code = std::move(code);
}

bool VaultPairingViewModel::onScanned(const std::optional<QString>& scanned) {
    if (!PersoPairingStories::validateScannedCode(scanned)) return false;
    // Reached only once the check has accepted the scan, which the dereference relies on.
    setCode(PersoPairingStories::getCodeFromScannedUri(*scanned));
    return true;
}

QCoro::Task<void> VaultPairingViewModel::onContinuePressed() {
    if (!_startSubmit()) co_return;
    co_await checkCode(_state.code);
}

QCoro::Task<void> VaultPairingViewModel::checkCode(QString code) {
    if (!_d.checkCode) {
        // _startSubmit has set busy, so this early way out must clear it as well, or later submits
        // would be refused.
        _endSubmit();
        co_return;
    }
    const Common common = _common;
    CheckPairingCodeCallbacks cb;
    cb.nameTaken = [toast = common.errorToast](QString name) {
        if (toast) toast(qtTrId("vault_name_already_in_use_exception").arg(name));
    };
    cb.invalidCode = [toast = common.errorToast] {
        if (toast) toast(qtTrId("pairing_invalid_code"));
    };
    cb.askPassword = withMessage(_d.askPassword, [] { return qtTrId("pairing_password_message"); });
    cb.created = [common](PersoVaultPublicDescription created) {
        if (common.successToast) common.successToast(qtTrId("vault_created").arg(created.name));
        // The pop may take the page and its model with it, so what follows uses copies, and the
        // vault screen is left for after the frame when afterFrame is set.
        if (common.popToRoot) common.popToRoot();
        auto open = [open = common.openVaultScreen] {
            if (open) open(VaultScreenOptions{false, true});
        };
        if (common.afterFrame)
            common.afterFrame(std::move(open));
        else
            open();
    };
    QPointer<VaultPairingViewModel> self(this);
    cb.onError = failureToast(common);
    cb.onUnexpectedError = unexpectedFailureToast(common);
    // The name is passed as it stands now; edits made during the run do not reach the story.
    auto run = _d.checkCode(std::move(code), _state.name, std::move(cb));
    co_await std::move(run);
    // After the await, this may be gone: members are reached through self only.
    if (self) self->_endSubmit();
}

// ---- Recovery from a trusted contact's backup ----

RecoverVaultViewModel::RecoverVaultViewModel(Dependencies dependencies, QObject* parent)
    : TransferCodeViewModel(std::move(dependencies.common), parent), _d(std::move(dependencies)) {}

QCoro::Task<void> RecoverVaultViewModel::onFinishPressed() {
    if (!_startSubmit()) co_return;
    co_await checkCode(_state.code);
}

QCoro::Task<void> RecoverVaultViewModel::checkCode(QString code) {
    if (!_d.submitCode) {
        _endSubmit();
        co_return;
    }
    const Common common = _common;
    SubmitPersoVaultRecoveryCodeCallbacks cb;
    cb.nameTaken = [toast = common.errorToast](QString name) {
        if (toast) toast(qtTrId("vault_name_already_in_use_exception").arg(name));
    };
    cb.askPassword = withMessage(_d.askPassword, [] { return qtTrId("recover_vault_password_message"); });
    // Leaving and opening are two callbacks here, so created does not pop by itself and opens the
    // vault screen at once, without afterFrame.
    cb.leave = [pop = common.popToRoot] {
        if (pop) pop();
    };
    cb.created = [common](QString name) {
        if (common.successToast) common.successToast(qtTrId("vault_created").arg(name));
        if (common.openVaultScreen) common.openVaultScreen(VaultScreenOptions{false, false});
    };
    cb.onError = failureToast(common);
    cb.onUnexpectedError = unexpectedFailureToast(common);
    QPointer<RecoverVaultViewModel> self(this);
    auto run = _d.submitCode(std::move(code), _state.name, std::move(cb));
    co_await std::move(run);
    if (self) self->_endSubmit();
}

// ---- Forgotten master password ----

ForgottenPasswordViewModel::ForgottenPasswordViewModel(Dependencies dependencies, QObject* parent)
    : TransferCodeViewModel(std::move(dependencies.common), parent), _d(std::move(dependencies)) {
    // The vault exists: the page has no name field.
    _withName = false;
}

QCoro::Task<void> ForgottenPasswordViewModel::submit() {
    // The check sits here and not in onValidatePressed, which starts the story without one.
    if (!_startSubmit()) co_return;
    co_await onValidatePressed();
}

QCoro::Task<void> ForgottenPasswordViewModel::onValidatePressed() {
    if (!_d.submitCode) {
        _endSubmit();
        co_return;
    }
    const Common common = _common;
    SubmitPersoPasswordForgottenCodeCallbacks cb;
    // isShown is asked when the story wants the password, not now. An empty function makes
    // askIfShown return noAnswer, so the story gets an empty result and no page opens.
    cb.askNewPassword = [choose = _d.chooseNewPassword, isShown = common.isShown] {
        // A page the user has left asks nothing.
        return askIfShown(isShown && !isShown() ? nullptr : choose);
    };
    cb.passwordUpdated = [common] {
        if (common.successToast) common.successToast(qtTrId("forgotten_password_updated"));
        // Pops only while this page is the one shown, otherwise the pop would close what the user
        // has opened since. With no isShown set, the page counts as shown.
        if (common.popToRoot && (!common.isShown || common.isShown())) common.popToRoot();
    };
    cb.openVault = [open = common.openVaultScreen] {
        if (open) open(VaultScreenOptions{false, false});
    };
    cb.onError = failureToast(common);
    cb.onUnexpectedError = unexpectedFailureToast(common);
    QPointer<ForgottenPasswordViewModel> self(this);
    auto run = _d.submitCode(_state.code, _d.vaultIndex, std::move(cb));
    co_await std::move(run);
    if (self) self->_endSubmit();
}

}  // namespace kelvaro
