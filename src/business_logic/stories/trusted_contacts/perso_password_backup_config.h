#pragma once
// The forgotten-password procedure of the current personal vault: a contact chosen to keep the
// master-password backup, or released from it; and whether the vault lists warn that no contact
// keeps it.

#include "business_logic/business_state/element_states/trusted_contact_state.h"
#include "business_logic/stories/story_scope.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

class DeviceEnvironment;

struct ForgottenPasswordProcedureCallbacks {
    std::function<void()> onSuccess;
    // Gets the program's own exception, null for any other failure.
    StoryErrorCallback onError;
};

// pickContact gives a relationship id, or none when the user gives up.
QCoro::Task<void> storyActivatForgottenPasswordProcedure(
    std::shared_ptr<DeviceEnvironment> environment, std::function<QCoro::Task<std::optional<QString>>()> pickContact,
    ForgottenPasswordProcedureCallbacks cb);
QCoro::Task<void> storyDeactivatForgottenPasswordProcedure(std::shared_ptr<DeviceEnvironment> environment,
                                                           QString contactRelationshipId,
                                                           std::function<QCoro::Task<bool>()> confirm,
                                                           ForgottenPasswordProcedureCallbacks cb);

// True when the current personal vault has a password of the user's own and no contact of the
// list keeps its master-password backup. std::logic_error when no personal vault is current.
bool shouldShowPasswordBackupWarning(const DeviceEnvironment& environment,
                                     const std::vector<std::shared_ptr<const TrustedContactState>>& contacts);

}  // namespace kelvaro
