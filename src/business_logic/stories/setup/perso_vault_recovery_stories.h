#pragma once
// A trusted contact hands something back through a one-time transfer: the data backup that
// restores a lost vault on this device, or the keys that replace a forgotten master password.

#include "business_logic/stories/setup/master_password_stories.h"
#include "business_logic/stories/story_scope.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

class DeviceEnvironment;

struct SubmitPersoVaultRecoveryCodeCallbacks {
    std::function<void(QString name)> nameTaken;
    // The backup is locked with one of the vault's master passwords: the dialog, given the check
    // of its entries (not asked when the vault had none).
    AskCheckedPassword askPassword;
    // Back to the vault list (also when the user gives up the dialog).
    std::function<void()> leave;
    std::function<void(QString name)> created;
    std::function<void(StoryFailure)> onError;
    std::function<void()> onUnexpectedError;
};
QCoro::Task<void> storySubmitPersoVaultRecoveryCode(std::shared_ptr<DeviceEnvironment> environment, QString code,
                                                    QString vaultName, SubmitPersoVaultRecoveryCodeCallbacks cb);

struct SubmitPersoPasswordForgottenCodeCallbacks {
    // The new master password, or none when the user gives up.
    std::function<QCoro::Task<std::optional<QString>>()> askNewPassword;
    std::function<void()> passwordUpdated;
    std::function<void()> openVault;
    std::function<void(StoryFailure)> onError;
    std::function<void()> onUnexpectedError;
};
// For the locked personal vault of that index.
QCoro::Task<void> storySubmitPersoPasswordForgottenCode(std::shared_ptr<DeviceEnvironment> environment, QString code,
                                                        std::int64_t vaultIndex,
                                                        SubmitPersoPasswordForgottenCodeCallbacks cb);

}  // namespace kelvaro
