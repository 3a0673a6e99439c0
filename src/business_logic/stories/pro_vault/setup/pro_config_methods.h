#pragma once
// What a pro vault asks of its server outside an unlock: the company's configuration, the moves
// of the server to a new address, and the description of this device. Run once per pro vault at
// start-up, and the configuration again after a failed unlock attempt.

#include <qcoro/qcorotask.h>

#include <memory>

namespace kelvaro {

class ProVaultOrchestrator;

// The configuration refresh, then the device description report; never fails.
QCoro::Task<void> _silentlyUpdateProConfig(std::shared_ptr<ProVaultOrchestrator> vault);
// Follows the server's moves (bounded, each new server checked first) and takes its
// configuration; never fails (failures are reported).
QCoro::Task<void> subStoryUpdateProVaultConfig(std::shared_ptr<ProVaultOrchestrator> vault);
// Sends this device's description when it changed; never fails. A device the server deleted
// takes its vault off this device.
QCoro::Task<void> subStorySyncProVaultDeviceMetadata(std::shared_ptr<ProVaultOrchestrator> vault);

}  // namespace kelvaro
