#pragma once
// Puts the pro vaults into a device environment: its vault list builds their orchestrators,
// and the list states and services that screens read ask them.

#include <cstdint>
#include <memory>

namespace kelvaro {

class DeviceEnvironment;
class ProVaultOrchestrator;
struct ProVaultServices;

void installProVaults(DeviceEnvironment& environment);
// The orchestrator of that index in the environment's vault list, or null.
std::shared_ptr<ProVaultOrchestrator> proVaultOrchestrator(const DeviceEnvironment& environment,
                                                           std::int64_t vaultIndex);
// What the environment's pro vaults share (null before installProVaults).
std::shared_ptr<ProVaultServices> proVaultServices(const DeviceEnvironment& environment);

}  // namespace kelvaro
