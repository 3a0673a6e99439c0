#pragma once
// The devices of a personal vault: their synchronisation statuses as the server reports them,
// which one is this device, and the revocation of another. Owned by its vault, whose metadata it
// reads.

#include "business_logic/business_state/element_states/perso_device_state.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace kelvaro {

class PersoVaultOrchestrator;

// Two devices listed hold the index to revoke: a removal acts on an index, and would take both.
class DeviceIndexHeldTwiceError final : public std::runtime_error {
public:
    DeviceIndexHeldTwiceError() : std::runtime_error("two devices hold the index to revoke") {}
};

class PersoVaultDevices {
public:
    explicit PersoVaultDevices(PersoVaultOrchestrator& vault) : _vault(vault) {}
    PersoVaultDevices(const PersoVaultDevices&) = delete;
    PersoVaultDevices& operator=(const PersoVaultDevices&) = delete;

    // The server's statuses of the vault's devices, in its order.
    QCoro::Task<std::vector<DeviceStatus>> getDeviceSyncStatuses();
    // False while locked.
    bool isCurrentDevice(std::int64_t deviceIndex) const;
    // Queues the removal, synchronises it to the other devices, then revokes on the server.
    // Refused, before anything is queued, while two devices listed hold that index (until one
    // of them moves to a free one): DeviceIndexHeldTwiceError.
    QCoro::Task<void> revokeDevice(std::int64_t deviceIndex);

private:
    PersoVaultOrchestrator& _vault;
};

}  // namespace kelvaro
