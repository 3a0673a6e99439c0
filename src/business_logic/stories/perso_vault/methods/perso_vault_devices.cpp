// The devices of a personal vault: their synchronisation statuses and their revocation.

#include "business_logic/stories/perso_vault/methods/perso_vault_devices.h"

#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"

#include <algorithm>
#include <stdexcept>

namespace kelvaro {

QCoro::Task<std::vector<DeviceStatus>> PersoVaultDevices::getDeviceSyncStatuses() {
    // Held until the coroutine ends, so the vault, and with it this object, outlives the wait for
    // the server.
    auto self = _vault.shared_from_this();
    const PersoVaultMetadata metadata = _vault.mutableRawContent().metadata;
    if (!metadata.syncID || metadata.syncID->isEmpty())
        throw std::logic_error("the vault is not registered on the server");
    auto environment = _vault._environment();
    auto api = environment->api;
    const auto responses =
        co_await api->listDeviceSyncStatuses(*metadata.syncID, metadata.syncAuthCode, metadata.currentDeviceIndex);
    co_return DeviceStatus::fromResponses(responses);
}

bool PersoVaultDevices::isCurrentDevice(std::int64_t deviceIndex) const {
    // The state is tested first, so the device index is asked for only when the vault is unlocked.
    return _vault.unlockedState() != nullptr && _vault.currentDeviceIndex() == deviceIndex;
}

QCoro::Task<void> PersoVaultDevices::revokeDevice(std::int64_t deviceIndex) {
    auto self = _vault.shared_from_this();
    if (const auto state = _vault.unlockedState()) {
        // One holder or none lets the removal go on. With listed devices at 1, 2 and 2, revoking 2
        // counts two holders and throws while the queue is still untouched; revoking 1 passes.
        const auto holders = std::count_if(state->devices.begin(), state->devices.end(),
                                           [&](const DeviceDTO& device) { return device.index == deviceIndex; });
        if (holders >= 2) throw DeviceIndexHeldTwiceError();
    }
    // Queued first: with the network down it waits in the vault file for the next synchronisation.
    _vault.mutableRawContent().eventQueue.push_back(DeviceRemovalEvent{deviceIndex});
    // An exception here ends the revocation before the server call below.
    co_await _vault.synchro().launchDeviceSynchro();
    // Read after the synchronisation, because a vault not yet registered gets its syncID there; a
    // copy taken earlier could still be without one.
    const PersoVaultMetadata metadata = _vault.mutableRawContent().metadata;
    if (!metadata.syncID || metadata.syncID->isEmpty())
        throw std::logic_error("the vault is not registered on the server");
    auto environment = _vault._environment();
    auto api = environment->api;
    // This device's index goes first and the revoked one second; both are integers, so a swap
    // would still compile.
    co_await api->revokeDevice(metadata.currentDeviceIndex, deviceIndex, metadata.syncAuthCode, *metadata.syncID);
}

}  // namespace kelvaro
