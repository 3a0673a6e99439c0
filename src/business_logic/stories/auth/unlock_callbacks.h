#pragma once
// What an unlock hands back to the screen that started it, and the screen's reactions it
// calls: the master-password dialog, the new-master-password screen, the error toasts.

#include "business_logic/external_models/perso_server/check_password_result.h"
#include "foundation/exceptions/kelvaro_exception.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

enum class UiStoryOnSelectVaultForUnlockErrors {
    pendingAdminAuthorization,
    deactivatedByAdmin,
    deviceRevoked,
    connectionIssue,
    outdatedBiometricPassword,
    outdatedBiometricPasswordTemporized,
};

// The value's name ("deviceRevoked").
const char* toName(UiStoryOnSelectVaultForUnlockErrors value);
// "UiStoryOnSelectVaultForUnlockErrors.deviceRevoked"
QString toString(UiStoryOnSelectVaultForUnlockErrors value);

// What the master-password dialog is opened with. Every typed candidate goes to onCheckPassword,
// whose answer the dialog shows (close, "Wrong password", a countdown, the error's text).
struct PasswordPromptRequest {
    std::int64_t vaultIndex = 0;
    bool isPro = false;
    QStringList vaultDescriptors;
    std::function<QCoro::Task<CheckPasswordResult>(QString candidate)> onCheckPassword;
    bool canShowForgotten = false;
};

struct UnlockCallbacks {
    // The new-master-password screen of a pro vault's first unlock; none when the user gives up.
    std::function<QCoro::Task<std::optional<QString>>(bool withSpecialCharacters)> askNewMasterPassword;
    // A pro device still waits for its e-mail confirmation.
    std::function<void(std::int64_t vaultIndex)> onPendingAuthorization;
    // The accepted password, or none when the user cancels.
    std::function<QCoro::Task<std::optional<QString>>(PasswordPromptRequest request)> showPasswordPrompt;
    std::function<void(UiStoryOnSelectVaultForUnlockErrors error)> onError;
    // The vault is unlocked and current.
    std::function<void()> onSuccess;
    // An error toast with the failure's own text; null asks for the generic "Unknown error".
    std::function<void(std::shared_ptr<const KelvaroException> failure)> showErrorToast;
};

}  // namespace kelvaro
