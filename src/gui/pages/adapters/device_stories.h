#pragma once
// The stories of the vault list's pages over one device environment, for the engine calls that
// exist: a personal vault is created empty, unlocked with its password (or at once when it has
// none), deleted from this device, and every vault locked. Pro vaults wait for their own stories.

#include "gui/pages/unlock/unlock_story.h"
#include "gui/pages/vault_creation/vault_creation_view_models.h"
#include "gui/pages/vault_list/vault_list_view_model.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace kelvaro {

class DeviceEnvironment;

class DeviceStories {
public:
    explicit DeviceStories(std::shared_ptr<DeviceEnvironment> environment);

    const std::shared_ptr<DeviceEnvironment>& environment() const { return _environment; }

    StoryOnSelectVaultForUnlock storyOnSelectVaultForUnlock() const;
    StoryCreatePersoVault storyCreatePersoVault() const;
    StoryDeleteLockedVault storyDeleteLockedVault() const;
    // Locks every vault of the device.
    QCoro::Task<void> lockAll() const;
    // Gives the open personal vault its first master password.
    QCoro::Task<void> registerPassword(std::int64_t vaultIndex, QString password) const;

private:
    std::shared_ptr<DeviceEnvironment> _environment;
};

}  // namespace kelvaro
