/*
 * Adapts a window's prompts and toasts to the callbacks that the unlock story expects.
 * selectVaultToUnlock builds the callbacks with unlockCallbacks and awaits the story, which then
 * calls back for a password, a new master password or an error message. Screens that are not set
 * are tolerated: a prompt answers with no value, and a toast is skipped.
 */
#include "gui/pages/unlock/select_vault_to_unlock.h"

#include "gui/l10n/exception_translations.h"

#include <QCoreApplication>

namespace kelvaro {

// The switch has no default; a value outside the enum falls through to the empty string at the
// end.
QString unlockErrorText(UiStoryOnSelectVaultForUnlockErrors kind) {
    switch (kind) {
        case UiStoryOnSelectVaultForUnlockErrors::pendingAdminAuthorization:
            return qtTrId("unlock_error_pending_admin_authorization");
        case UiStoryOnSelectVaultForUnlockErrors::deactivatedByAdmin:
            return qtTrId("unlock_error_deactivated_by_admin");
        case UiStoryOnSelectVaultForUnlockErrors::deviceRevoked:
            return qtTrId("unlock_error_device_revoked");
        case UiStoryOnSelectVaultForUnlockErrors::connectionIssue:
            return qtTrId("unlock_error_connection_issue");
        case UiStoryOnSelectVaultForUnlockErrors::outdatedBiometricPassword:
            return qtTrId("unlock_error_outdated_biometric_password");
        case UiStoryOnSelectVaultForUnlockErrors::outdatedBiometricPasswordTemporized:
            return qtTrId("unlock_error_outdated_biometric_password_temporized");
    }
    return {};
}

namespace {

// The screens are taken by value, here and in askPassword, because a coroutine keeps its own copy
// of such parameters while suspended, whereas a reference could outlive its target.
QCoro::Task<std::optional<QString>> createFirstProPassword(UnlockScreens screens) {
    if (!screens.pushCreateMasterPassword) co_return std::nullopt;
    auto chosen = screens.pushCreateMasterPassword(qtTrId("master_password_choose_title"), true);
    co_return co_await std::move(chosen);
}

QCoro::Task<std::optional<QString>> askPassword(UnlockScreens screens, PasswordPromptRequest request) {
    if (!screens.showPasswordDialog) co_return std::nullopt;
    PasswordDialogRequest dialog;
    dialog.message = qtTrId("unlock_password_message");
    dialog.vaultNameDescriptors = request.vaultDescriptors;
    dialog.onCheckPassword = request.onCheckPassword;
    if (request.canShowForgotten) {
        // The reset page differs for pro and personal vaults. If the matching one is not set,
        // onForgotPasswordPressed stays empty. The lambda copies the function and the index, as
        // the dialog may use them after this request is gone.
        const auto& open = request.isPro ? screens.pushProVaultResetPassword : screens.pushForgottenPassword;
        if (open) dialog.onForgotPasswordPressed = [open, index = request.vaultIndex] { open(index); };
    }
    auto shown = screens.showPasswordDialog(std::move(dialog));
    co_return co_await std::move(shown);
}

}  // namespace

// Each callback captures copies of the screens it needs, so the result does not depend on the
// caller's reference staying valid.
StoryOnSelectVaultForUnlockCallbacks unlockCallbacks(const UnlockScreens& screens, std::function<void()> onSuccess) {
    StoryOnSelectVaultForUnlockCallbacks callbacks;
    callbacks.biometricPromptText = qtTrId("unlock_biometric_prompt");
    callbacks.biometricCancelText = qtTrId("unlock_biometric_cancel");
    callbacks.showPasswordPrompt = [screens](PasswordPromptRequest request) {
        return askPassword(screens, std::move(request));
    };
    // A pro vault's password always needs the special characters, whatever the story asks.
    callbacks.askNewMasterPassword = [screens](bool) { return createFirstProPassword(screens); };
    // A device that waits for its e-mailed code is always told so, by its page or else a toast.
    callbacks.onPendingAuthorization = [open = screens.pushEmailConfirmation,
                                        toast = screens.errorToast](std::int64_t vaultIndex) {
        // The page wins when both are set; the toast is used only without it, and with neither
        // nothing is shown.
        if (open)
            open(vaultIndex);
        else if (toast)
            toast(qtTrId("exception_pending_authorization"));
    };
    callbacks.onError = [toast = screens.errorToast](UiStoryOnSelectVaultForUnlockErrors kind) {
        if (toast) toast(unlockErrorText(kind));
    };
    callbacks.showErrorToast = [toast = screens.errorToast](std::shared_ptr<const KelvaroException> failure) {
        // A null failure still gives the user a message, the general unknown-error text.
        if (toast) toast(failure ? errorText(failure.get()) : qtTrId("unlock_error_unknown"));
    };
    callbacks.onSuccess = std::move(onSuccess);
    return callbacks;
}

QCoro::Task<void> selectVaultToUnlock(StoryOnSelectVaultForUnlock story, UnlockScreens screens,
                                      VaultPublicDescription vault, std::function<void()> onSuccess) {
    auto callbacks = unlockCallbacks(screens, std::move(onSuccess));
    // The story is a parameter by value, so the function object lives in this coroutine's frame
    // until the await below completes.
    auto run = story(std::move(vault), std::move(callbacks));
    co_await std::move(run);
}

}  // namespace kelvaro
