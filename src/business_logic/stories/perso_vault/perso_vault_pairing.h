#pragma once
// Pairing a new device with a personal vault and handing its data over: the inviting side leaves
// the vault's content on the server as a one-time transfer under a code, the new side opens what
// it reads back. Owned by its vault, whose content it sends.

#include "business_logic/external_models/perso_server/device_pairing_data_to_transfer.h"
#include "business_logic/external_models/perso_server/physical_data_transfer.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace kelvaro {

class ErrorReporter;
class PersoVaultOrchestrator;
class SyncScope;

class PersoVaultPairing {
public:
    explicit PersoVaultPairing(PersoVaultOrchestrator& vault) : _vault(vault) {}
    PersoVaultPairing(const PersoVaultPairing&) = delete;
    PersoVaultPairing& operator=(const PersoVaultPairing&) = delete;

    // Synchronises first, so that the data holds everything this device queued, then leaves
    // the vault's content on the server as a one-time transfer under a new code.
    QCoro::Task<PhysicalDataTransferDTO> generateDevicePairingCode(SyncScope* parent = nullptr);
    // Encrypts the payload under a new pair of halves and leaves it on the server.
    QCoro::Task<PhysicalDataTransferDTO> generatePhysicalDataTransferDTO(QString payload,
                                                                         PhysicalDataTransferType kind);
    // DecryptionException when the payload does not open with the password; JsonFormatError
    // when what it holds is not pairing data. What the decryption and the events' reading pass
    // over is reported to the reporter (the device's).
    static QCoro::Task<DevicePairingDataToTransfer> decryptPairingDataWithPassword(
        QString payload, QString password, std::shared_ptr<ErrorReporter> reporter);
    static QCoro::Task<DevicePairingDataToTransfer> decryptPairingDataWithDefaultPassword(
        QString payload, std::shared_ptr<ErrorReporter> reporter);

private:
    PersoVaultOrchestrator& _vault;
};

}  // namespace kelvaro
