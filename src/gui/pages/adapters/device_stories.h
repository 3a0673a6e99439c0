#pragma once
// The stories of the vault list's pages over one device environment: the unlock of any vault
// (personal or pro), the creation of an empty personal vault, the removal of a locked vault, the
// first master password of the open vault, and the lock of every vault.

#include "gui/pages/unlock/unlock_story.h"
#include "gui/pages/vault_creation/vault_creation_view_models.h"
#include "gui/pages/vault_list/vault_list_view_model.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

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
    // Gives the open vault a master password the user chooses; onError receives the failure's
    // text for the user; suggestBiometry, when given, offers biometric unlock afterwards.
    QCoro::Task<void> defineMasterPassword(
        std::function<QCoro::Task<std::optional<QString>>(bool requireSpecialCharacters)> askPassword,
        std::function<void()> onSuccess, std::function<void(QString)> onError,
        std::function<void()> suggestBiometry = {}) const;

private:
    std::shared_ptr<DeviceEnvironment> _environment;
};

}  // namespace kelvaro
