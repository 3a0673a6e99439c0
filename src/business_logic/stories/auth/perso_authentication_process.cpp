/*
 * Unlocks one personal vault by trying the ways in from least to most effort for the user, and
 * answers whether it was opened. tryAllAuthMethods drives the sequence: an attempt without a
 * password, a check that the vault file is sound, biometry, and last the dialog, which calls back
 * into _checkMasterPasswordCandidate for a typed password. The story's scope is passed along for
 * the loader and the reports. The coroutines hold a shared pointer to their own object, so the
 * process survives its suspensions even if the caller drops it.
 */
#include "business_logic/stories/auth/perso_authentication_process.h"

#include "business_logic/business_state/flags/app_visibility.h"
#include "business_logic/stories/device_environment/biometric_store.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/device_environment/vault_file_store.h"
#include "business_logic/stories/perso_vault/perso_vault_file.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/story_scope.h"
#include "foundation/error_reporting.h"
#include "foundation/exceptions/exceptions.h"

#include <stdexcept>

namespace kelvaro {

namespace {

// Needs a non-null failure, since rethrowing a null exception_ptr is undefined; the callers test
// for that first.
bool isWrongPassword(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const WrongMasterPasswordException&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

// Shared ownership is required, not a convenience: shared_from_this in the coroutines throws
// std::bad_weak_ptr on an object that no shared_ptr owns. The private tag type steers construction
// through here while leaving the constructor public for make_shared.
std::shared_ptr<PersoAuthenticationProcess> PersoAuthenticationProcess::create(
    std::shared_ptr<DeviceEnvironment> environment, std::int64_t vaultIndex, QString unlockText, QString cancelText,
    ShowPasswordPrompt showPasswordPrompt) {
    return std::make_shared<PersoAuthenticationProcess>(Private{}, std::move(environment), vaultIndex,
                                                        std::move(unlockText), std::move(cancelText),
                                                        std::move(showPasswordPrompt));
}

PersoAuthenticationProcess::PersoAuthenticationProcess(Private, std::shared_ptr<DeviceEnvironment> environment,
                                                       std::int64_t vaultIndex, QString unlockText, QString cancelText,
                                                       ShowPasswordPrompt showPasswordPrompt)
    : vaultIndex(vaultIndex),
      unlockText(std::move(unlockText)),
      cancelText(std::move(cancelText)),
      _environment(std::move(environment)),
      _showPasswordPrompt(std::move(showPasswordPrompt)) {}

// Looks the vault up afresh at each call and throws instead of returning null, so callers can use
// the result directly. They keep it in a local to hold the orchestrator across their awaits.
std::shared_ptr<PersoVaultOrchestrator> PersoAuthenticationProcess::_vault() const {
    auto vault = _environment->personalVault(vaultIndex);
    if (!vault) throw std::logic_error("no personal vault has that index");
    return vault;
}

QCoro::Task<bool> PersoAuthenticationProcess::tryAllAuthMethods(StoryScope& scope) {
    auto self = shared_from_this();
    _environment->reporter->addLog(QStringLiteral("PersoAuthenticationProcess.tryAllAuthMethods"));
    scope.showLoader();
    std::exception_ptr failure;
    try {
        auto vault = _vault();
        co_await vault->password().authWithoutPassword();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        scope.hideLoader();
        co_return true;
    }
    // A refused password is the expected answer for a vault with a user's password, and the
    // sequence goes on. Any other failure ends the unlock here, with the loader hidden before the
    // exception leaves.
    if (!isWrongPassword(failure)) {
        scope.hideLoader();
        std::rethrow_exception(failure);
    }
    // The vault has a password of the user's, so its file was not read yet: a file that cannot
    // be read, or whose form shows damage, is said now, not after the user has typed a password
    // for it.
    std::exception_ptr unreadable;
    try {
        co_await _ensureVaultFileReadable();
    } catch (...) {
        unreadable = std::current_exception();
    }
    if (unreadable) {
        scope.hideLoader();
        std::rethrow_exception(unreadable);
    }
    scope.showLoader();
    bool unlocked = false;
    try {
        co_await _unlockPersoVaultWithBiometrics();
        unlocked = true;
    } catch (...) {
        // Biometry not set up, cancelled or refused: the dialog follows, without an error.
    }
    scope.hideLoader();
    if (unlocked) co_return true;
    co_return co_await _unlockPersoVaultWithPassword(scope);
}

// Failures of the read and of the form check alike pass to tryAllAuthMethods, which hides the
// loader and throws them on, so neither biometry nor the dialog is reached.
QCoro::Task<void> PersoAuthenticationProcess::_ensureVaultFileReadable() {
    auto self = shared_from_this();
    auto files = _environment->vaultFiles;
    std::optional<QByteArray> file = co_await files->readBytes(vaultIndex);
    if (!file) throw EmptyVaultDataException();
    co_await ensureVaultFileSound(std::move(*file), _environment->reporter);
}

QCoro::Task<void> PersoAuthenticationProcess::_unlockPersoVaultWithBiometrics() {
    auto self = shared_from_this();
    // Only the system's prompt leaves the window's fields unwritable. A vault without biometry
    // shows none, and hiding the window then would only make it flicker and lose the keyboard.
    bool prompts = false;
    // Without a biometric store prompts stays false. An exception from this query skips the
    // attempt below, and tryAllAuthMethods answers it with the dialog like any other biometric
    // failure.
    if (auto biometry = _environment->biometry) prompts = co_await biometry->hasBiometrySetup(vaultIndex);
    // The failure is kept and rethrown later because co_await is not allowed in a catch handler,
    // and the window has to be restored after a failed prompt as well as after a successful one.
    std::exception_ptr failure;
    try {
        auto vault = _vault();
        co_await vault->password().authenticateWithBiometry(unlockText, cancelText, false);
    } catch (...) {
        failure = std::current_exception();
    }
    if (prompts) co_await hackFixWindowsTextInputWritabilityAfterWindowsHello(_environment->appWindow);
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<bool> PersoAuthenticationProcess::_unlockPersoVaultWithPassword(StoryScope& scope) {
    auto self = shared_from_this();
    PasswordPromptRequest request;
    request.vaultIndex = vaultIndex;
    request.isPro = false;
    request.vaultDescriptors = QStringList{_vault()->publicDescription().name};
    request.canShowForgotten = true;
    // The dialog is awaited below: the scope outlives its checks.
    request.onCheckPassword = [self, &scope](QString candidate) {
        return self->_checkMasterPasswordCandidate(std::move(candidate), scope);
    };
    auto prompt = _showPasswordPrompt(std::move(request));
    const std::optional<QString> accepted = co_await std::move(prompt);
    // The password itself is not needed any more: the check callback has already unlocked the
    // vault with it. No value means the dialog was cancelled.
    co_return accepted.has_value();
}

// Turns the outcome of one attempt into an answer for the dialog: success, wrong password, or an
// error carrying the exception. A missing vault also ends up as an error, because _vault() is
// called inside the try.
QCoro::Task<CheckPasswordResult> PersoAuthenticationProcess::_checkMasterPasswordCandidate(QString candidate,
                                                                                           StoryScope& scope) {
    auto self = shared_from_this();
    scope.showLoader();
    std::exception_ptr failure;
    try {
        auto vault = _vault();
        co_await vault->password().authWithPassword(std::move(candidate));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        scope.hideLoader();
        co_return CheckPasswordSuccess{};
    }
    if (isWrongPassword(failure)) {
        scope.hideLoader();
        co_return CheckPasswordFailed{};
    }
    // A wrong password is an ordinary answer and has returned above, so what gets reported is
    // unexpected. Should the report throw, the loader must be hidden first or it would stay over
    // the dialog.
    try {
        scope.report(failure, QStringLiteral("_unlockPersoVaultWithPassword"));
    } catch (...) {
        scope.hideLoader();
        throw;
    }
    scope.hideLoader();
    co_return CheckPasswordError{asKelvaroException(failure)};
}

}  // namespace kelvaro
