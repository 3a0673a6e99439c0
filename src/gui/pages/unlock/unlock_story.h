#pragma once
// What the unlock story needs from the screens and what the screens give it: the prompts it may
// raise on its way, the errors it reports, and the success that ends it.

#include "business_logic/external_models/perso_server/check_password_result.h"
#include "business_logic/external_models/vault_list/vault_public_description.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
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

using CheckPassword = std::function<QCoro::Task<CheckPasswordResult>(QString candidate)>;

// The story's request for the master password.
struct MasterPasswordPromptRequest {
    std::int64_t vaultIndex = 0;
    bool isPro = false;
    QStringList vaultDescriptors;
    CheckPassword onCheckPassword;
    bool canShowForgotten = false;
};

struct StoryOnSelectVaultForUnlockCallbacks {
    QString biometricPromptText;
    QString biometricCancelText;
    // The accepted password, or none when the user gives up.
    std::function<QCoro::Task<std::optional<QString>>(MasterPasswordPromptRequest)> askMasterPassword;
    // A first master password for a pro vault whose server holds no data yet; none when the user leaves.
    std::function<QCoro::Task<std::optional<QString>>(bool withSpecialCharacters)> createMasterPassword;
    // A pro device that waits for its e-mail code.
    std::function<QCoro::Task<void>(std::int64_t vaultIndex)> confirmEmail;
    std::function<void(UiStoryOnSelectVaultForUnlockErrors)> onError;
    // The vault is unlocked and is the current vault.
    std::function<void()> onSuccess;
};

using StoryOnSelectVaultForUnlock =
    std::function<QCoro::Task<void>(VaultPublicDescription vault, StoryOnSelectVaultForUnlockCallbacks callbacks)>;

}  // namespace kelvaro
