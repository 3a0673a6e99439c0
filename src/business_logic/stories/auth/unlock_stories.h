#pragma once
// Opening a locked vault chosen by the user (or relayed from a browser extension): the
// authentication process of the vault's kind, then the vault becomes the current one.

#include "business_logic/external_models/vault_list/vault_public_description.h"
#include "business_logic/stories/auth/unlock_callbacks.h"
#include "business_logic/stories/auth/unlock_services.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace kelvaro {

class DeviceEnvironment;

// Never throws. On success the vault is unlocked and current before onSuccess runs; a
// cancelled dialog or a failure the process already showed leaves the current vault as it was
// and calls nothing more; any other failure is reported and calls nothing. The environment's
// vaultUnlockInProgress is true while it runs. Without services, unlockServices() of the environment.
QCoro::Task<void> storyOnSelectVaultForUnlock(std::shared_ptr<DeviceEnvironment> environment,
                                              VaultPublicDescription vaultDescription, QString cancelText,
                                              QString unlockText, UnlockCallbacks callbacks,
                                              std::optional<UnlockServices> services = std::nullopt);

}  // namespace kelvaro
