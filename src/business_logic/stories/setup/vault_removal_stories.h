#pragma once
// Removing a vault from this device: the server is told that the device leaves when it can be,
// then everything the device holds for the vault goes (settings keys, keychain item, files, list
// entry) and nothing of any other vault. A failure part-way is reported and the removal can run
// again: every step is harmless on what an earlier run already removed.

#include "business_logic/external_models/vault_list/vault_public_description.h"
#include "business_logic/stories/story_scope.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace kelvaro {

class DeviceEnvironment;
class SyncScope;

struct DeleteUnlockedVaultCallbacks {
    std::function<QCoro::Task<bool>()> confirm;
    std::function<void()> onSuccess;
    std::function<void()> onError;
};
QCoro::Task<void> storyDeleteUnlockedVault(std::shared_ptr<DeviceEnvironment> environment,
                                           DeleteUnlockedVaultCallbacks cb);

struct DeleteLockedVaultCallbacks {
    std::function<QCoro::Task<bool>()> confirmPerso;
    std::function<QCoro::Task<bool>()> confirmPro;
    std::function<void()> onError;
};
QCoro::Task<void> storyDeleteLockedVault(std::shared_ptr<DeviceEnvironment> environment,
                                         VaultPublicDescription description, DeleteLockedVaultCallbacks cb);

// Revocation failures are reported and passed over; failures of the local removal are raised.
// A locked vault is removed without telling the server (its keys are not in memory).
QCoro::Task<void> subStoryRevokeAndDeletePersoVault(std::shared_ptr<DeviceEnvironment> environment,
                                                    std::int64_t vaultIndex);
// A failed revocation is raised before anything is deleted: the vault stays, and the user can
// try again.
QCoro::Task<void> subStoryRevokeAndDeleteProVault(std::shared_ptr<DeviceEnvironment> environment,
                                                  std::int64_t vaultIndex, bool withFullAuthentication);
// Everything a pro vault leaves on this device: the removal stories and the pro vaults' own
// removal slot (a revoked device, inside the synchronisation lock: it passes its scope, so the
// lock is not asked for again) both come here.
QCoro::Task<void> subStoryDeleteProVaultFromVaultListAndLocalData(std::shared_ptr<DeviceEnvironment> environment,
                                                                  std::int64_t vaultIndex, SyncScope* scope = nullptr);
// Settings keys "VAULT_<i>_...", the keychain item of the vault and files "v6-vault<i>.…".
QCoro::Task<void> subStoryClearAllLocalVaultData(std::shared_ptr<DeviceEnvironment> environment,
                                                 std::int64_t vaultIndex);
// The same without the files: settings keys and the biometric set-up (flag and keychain item).
QCoro::Task<void> clearVaultSettingsAndBiometry(std::shared_ptr<DeviceEnvironment> environment,
                                                std::int64_t vaultIndex);

}  // namespace kelvaro
