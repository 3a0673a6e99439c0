#pragma once
// What the states that screens read need of the vault orchestrators, which live in a higher
// layer. Each device environment fills its own from its vault list; tests fill their own. A
// function left empty behaves as a vault that cannot answer: fetches fail (and are reported),
// computed values fall back to their empty value.

#include "business_logic/business_state/element_states/perso_device_state.h"
#include "business_logic/external_models/perso_server/physical_data_transfer.h"
#include "business_logic/external_models/pro_server/pro_authorized_device.h"
#include "business_logic/external_models/pro_server/pro_shared_vault_recipient.h"
#include "business_logic/external_models/server_records/website_config.h"
#include "business_logic/external_models/vault_list/vault_public_description.h"
#include "foundation/observable.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

class PersoVaultStateUnlocked;

// Shared vault id -> number of recipients, as a pro orchestrator keeps it.
using SharedVaultRecipientCounts = std::map<std::int64_t, int>;

struct VaultServices {
    // --- personal vaults, by vault index ---
    // The vault's state when it is unlocked; null when locked or unknown.
    std::function<std::shared_ptr<const PersoVaultStateUnlocked>(std::int64_t vaultIndex)> unlockedPersoVaultState;
    std::function<QCoro::Task<std::vector<DeviceStatus>>(std::int64_t vaultIndex)> getDeviceSyncStatuses;
    std::function<bool(std::int64_t vaultIndex, std::int64_t deviceIndex)> isCurrentDevice;
    std::function<bool(std::int64_t vaultIndex)> hasPassword;
    std::function<QStringList(std::int64_t vaultIndex)> getDevicesHavingOtherMasterPassword;
    std::function<QCoro::Task<PhysicalDataTransferDTO>(std::int64_t vaultIndex)> generateDevicePairingCode;

    // --- pro vaults, by vault index ---
    std::function<std::optional<ProVaultPublicDescription>(std::int64_t vaultIndex)> proPublicDescription;
    std::function<QCoro::Task<std::vector<ProAuthorizedDevice>>(std::int64_t vaultIndex)> getAuthorizedDevices;
    std::function<QCoro::Task<std::vector<ProSharedVaultRecipientWithEmail>>(std::int64_t vaultIndex,
                                                                             std::int64_t sharedVaultId)>
        getRecipientsForSharedVaults;
    std::function<QCoro::Task<QStringList>(std::int64_t vaultIndex, QString search)>
        getMatchingEmailAddressesForSharing;
    // Null when the vault is unknown.
    std::function<std::shared_ptr<Observable<SharedVaultRecipientCounts>>(std::int64_t vaultIndex)>
        sharedVaultRecipientCounts;
    // The company's websites ("url-list").
    std::function<QCoro::Task<std::vector<WebsiteConfig>>(std::int64_t vaultIndex)> getUrlList;
};

}  // namespace kelvaro
