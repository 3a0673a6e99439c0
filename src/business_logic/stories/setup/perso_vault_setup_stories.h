#pragma once
// Putting a personal vault on this device and naming it: the engine does the work, these
// stories guard the name, keep the loader on and choose the vault that opens afterwards.

#include "business_logic/stories/story_scope.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace kelvaro {

class DeviceEnvironment;

struct CreatePersoVaultCallbacks {
    std::function<void(QString name)> nameTaken;
    std::function<void(QString name)> created;
    std::function<void()> openVault;
    // The program's own failure; an unexpected one goes to onUnexpectedError.
    std::function<void(StoryFailure)> onError;
    std::function<void()> onUnexpectedError;
};
QCoro::Task<void> storyCreatePersoVault(std::shared_ptr<DeviceEnvironment> environment, QString name,
                                        CreatePersoVaultCallbacks cb);

struct RenamePersoVaultCallbacks {
    std::function<void()> nameTaken;
    std::function<void()> onSuccess;
    std::function<void()> onError;
};
QCoro::Task<void> storyRenamePersoVault(std::shared_ptr<DeviceEnvironment> environment, QString newName,
                                        std::int64_t vaultIndex, RenamePersoVaultCallbacks cb);

}  // namespace kelvaro
