#pragma once
// The three ways a personal vault comes into being on a device: created empty, restored from the
// data backup a trusted contact handed back, or received from another device by pairing. Each
// gives an unlocked orchestrator whose state is built, whose vault file is written and which is
// already in the device's vault list.

#include "business_logic/external_models/perso_server/data_backup.h"
#include "business_logic/external_models/perso_server/device_pairing_data_to_transfer.h"
#include "business_logic/external_models/vault_list/vault_public_description.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace kelvaro {

class DeviceEnvironment;
class PersoVaultOrchestrator;

// A new vault was given an index that a vault of the list or files left on disk still use.
class VaultIndexInUseError : public std::logic_error {
public:
    VaultIndexInUseError() : std::logic_error("the new vault's index is still in use on this device") {}
};

// Every device index this device tried was claimed at the same moment by another one.
class DeviceIndexClaimError : public std::runtime_error {
public:
    DeviceIndexClaimError() : std::runtime_error("no device index of the vault could be claimed") {}
};

// Each creator refuses an index still in use (VaultIndexInUseError) and, at a free one, first
// clears the settings and biometric set-up an earlier vault may have left there; a failure of
// that clearing reaches the caller.
class PersoVaultCreateMethod {
public:
    // An empty vault without a user password (the built-in value) whose only device is this one.
    // It registers on the server when it can; when it cannot, the failure is reported and the
    // vault registers at its first synchronisation.
    static QCoro::Task<std::shared_ptr<PersoVaultOrchestrator>> createViriginVault(
        std::shared_ptr<DeviceEnvironment> environment, PersoVaultPublicDescription description);

    // The vault whose events the server keeps under the backup's id, with this device added and
    // the given master password; fully synchronised. A failure of that last synchronisation
    // reaches the caller with the vault already saved and in the list.
    static QCoro::Task<std::shared_ptr<PersoVaultOrchestrator>> restorePersoVault(
        std::shared_ptr<DeviceEnvironment> environment, PersoVaultPublicDescription description, QString syncKey,
        QString syncAuthCode, DataBackupToRestore backup, QString masterPassword);

    // The vault of the pairing data with this device added; without a password it keeps the
    // built-in one.
    static QCoro::Task<std::shared_ptr<PersoVaultOrchestrator>> createPersoVaultFromPairingData(
        std::shared_ptr<DeviceEnvironment> environment, PersoVaultPublicDescription description,
        DevicePairingDataToTransfer pairingData, std::optional<QString> masterPassword);
};

}  // namespace kelvaro
