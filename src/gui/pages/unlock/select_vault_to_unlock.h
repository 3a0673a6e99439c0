#pragma once
// The screen side of an unlock: hands the unlock story its prompts (password dialog, first
// master password, e-mail confirmation), turns its error kinds into toasts and calls the
// caller's success action once the vault is open.

#include "gui/pages/unlock/unlock_story.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace kelvaro {

// What the glue shows; each bound to the window it shows in. A missing page is a page that
// this program does not have yet: its link is not offered.
struct UnlockScreens {
    std::function<QCoro::Task<std::optional<QString>>(PasswordDialogRequest)> showPasswordDialog;
    std::function<QCoro::Task<std::optional<QString>>(QString title, bool requireSpecialCharacters)>
        pushCreateMasterPassword;
    std::function<void(std::int64_t vaultIndex)> pushEmailConfirmation;
    std::function<void(std::int64_t vaultIndex)> pushProVaultResetPassword;
    std::function<void(std::int64_t vaultIndex)> pushForgottenPassword;
    std::function<void(QString)> errorToast;
};

// The toast of an unlock error, in the current language.
QString unlockErrorText(UiStoryOnSelectVaultForUnlockErrors kind);

// The story's callbacks as these screens answer them.
StoryOnSelectVaultForUnlockCallbacks unlockCallbacks(const UnlockScreens& screens, std::function<void()> onSuccess);

// Runs the story for the vault; onSuccess only once it is unlocked and current.
QCoro::Task<void> selectVaultToUnlock(StoryOnSelectVaultForUnlock story, UnlockScreens screens,
                                      VaultPublicDescription vault, std::function<void()> onSuccess);

}  // namespace kelvaro
