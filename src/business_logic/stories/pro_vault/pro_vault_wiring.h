#pragma once
// Puts the pro vaults into a device environment: its vault list builds their orchestrators,
// and the list states and services that screens read ask them.

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>

namespace kelvaro {

class DeviceEnvironment;
class ProVaultOrchestrator;

void installProVaults(DeviceEnvironment& environment);
// The orchestrator of that index in the environment's vault list, or null.
std::shared_ptr<ProVaultOrchestrator> proVaultOrchestrator(const DeviceEnvironment& environment,
                                                           std::int64_t vaultIndex);

// When the network comes back and the window is visible: each unlocked pro vault, one after
// the other, sends what was queued while offline (nothing is uploaded for a vault without
// changes). The first failure is reported and ends the round; it never throws.
QCoro::Task<void> onConnectivityRestored(std::weak_ptr<DeviceEnvironment> environment);

}  // namespace kelvaro
