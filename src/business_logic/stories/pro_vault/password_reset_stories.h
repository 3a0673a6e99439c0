#pragma once
// The stories of the administrator-approved reset of a forgotten pro master password: asking
// for it, then entering the code the user received and choosing the new password.

#include "business_logic/stories/story_scope.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

class DeviceEnvironment;

struct RequestMasterPasswordResetCallbacks {
    StoryErrorCallback onError;
    std::function<void()> onMailSent;
    std::function<void()> onPendingAdminCheck;
};

struct VerifyMasterPasswordResetCodeCallbacks {
    StoryErrorCallback onError;
    std::function<void()> onSuccess;
    // Asks the user for the new master password; none: the user gave up.
    std::function<QCoro::Task<std::optional<QString>>()> askNewPassword;
    std::function<void()> onOpened;
};

QCoro::Task<void> storyRequestMasterPasswordReset(std::shared_ptr<DeviceEnvironment> environment,
                                                  std::int64_t vaultIndex, RequestMasterPasswordResetCallbacks callbacks);
// A valid code followed by no new password leaves the vault locked, its old password
// forgotten, and calls no callback.
QCoro::Task<void> storyVerifyMasterPasswordResetCode(std::shared_ptr<DeviceEnvironment> environment, QString resetCode,
                                                     std::int64_t vaultIndex,
                                                     VerifyMasterPasswordResetCodeCallbacks callbacks);

}  // namespace kelvaro
