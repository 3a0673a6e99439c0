#pragma once
// The master password of the open vault: defining or changing it, switching a personal vault to
// no password, and confirming the user (biometrics first, else the password) before either.

#include "business_logic/external_models/perso_server/check_password_result.h"
#include "business_logic/stories/story_scope.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

class DeviceEnvironment;

struct DefineMasterPasswordCallbacks {
    // The new password, or none when the user cancels.
    std::function<QCoro::Task<std::optional<QString>>(bool requireSpecialCharacters)> askPassword;
    std::function<void()> onSuccess;
    std::function<void()> suggestBiometry;
    StoryErrorCallback onError;
};
QCoro::Task<void> storyDefineMasterPassword(std::shared_ptr<DeviceEnvironment> environment,
                                            DefineMasterPasswordCallbacks cb);

struct RemoveMasterPasswordCallbacks {
    std::function<void()> onSuccess;
    StoryErrorCallback onError;
};
QCoro::Task<void> storyRemoveMasterPassword(std::shared_ptr<DeviceEnvironment> environment,
                                            RemoveMasterPasswordCallbacks cb);

using PasswordCheck = std::function<QCoro::Task<CheckPasswordResult>(QString candidate)>;
// The password dialog, given the check of its entries: the accepted password, or none.
using AskCheckedPassword = std::function<QCoro::Task<std::optional<QString>>(PasswordCheck check)>;

// True when the user is confirmed; never throws.
QCoro::Task<bool> storyAuthenticateToUpdateMasterPassword(std::shared_ptr<DeviceEnvironment> environment,
                                                          QString cancelLabel, QString promptReason,
                                                          AskCheckedPassword askPassword);

// Compares the candidate with the master password the current vault holds in memory.
QCoro::Task<CheckPasswordResult> checkPassword(std::shared_ptr<DeviceEnvironment> environment, QString candidate);

}  // namespace kelvaro
