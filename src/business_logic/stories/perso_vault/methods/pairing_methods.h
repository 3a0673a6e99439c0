#pragma once
// Pairing a new device with a personal vault and handing its data over: the inviting side leaves
// the vault's content on the server as a one-time transfer under a code, the new side opens what
// it reads back. Owned by its vault, whose content it sends.

#include "business_logic/external_models/perso_server/device_pairing_data_to_transfer.h"
#include "business_logic/external_models/perso_server/physical_data_transfer.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace kelvaro {

struct DeviceAdditionEvent;
class ErrorReporter;
class PersoVaultOrchestrator;
class RawPersoVaultContent;
class SyncScope;

// The most one pairing transfer's request may weigh: the servers take 16 MiB in a request, and
// what is measured here before the encryption is kept well under it.
inline constexpr std::int64_t kPairingRequestBytes = 12 * 1024 * 1024;

class PairingMethods {
public:
    explicit PairingMethods(PersoVaultOrchestrator& vault) : _vault(vault) {}
    PairingMethods(const PairingMethods&) = delete;
    PairingMethods& operator=(const PairingMethods&) = delete;

    // Synchronises first, so that the data holds everything this device queued, then leaves
    // the vault's content on the server as a one-time transfer under a new code.
    QCoro::Task<PhysicalDataTransferDTO> generateDevicePairingCode(SyncScope* parent = nullptr);
    // Encrypts the payload under a new pair of halves and leaves it on the server: the pairing
    // code and the hand-backs of what contacts entrusted to this vault. The payload is wiped.
    QCoro::Task<PhysicalDataTransferDTO> _generatePhysicalDataTransferDTO(QString payload,
                                                                          PhysicalDataTransferType kind);
    // DecryptionException when the payload does not open with the password; JsonFormatError
    // when what it holds is not pairing data. What the decryption and the events' reading pass
    // over is reported to the reporter (the device's).
    static QCoro::Task<DevicePairingDataToTransfer> decryptPairingDataWithPassword(
        QString payload, QString password, std::shared_ptr<ErrorReporter> reporter);
    static QCoro::Task<DevicePairingDataToTransfer> decryptPairingDataWithDefaultPassword(
        QString payload, std::shared_ptr<ErrorReporter> reporter);

    // The content text a pairing sends: the whole content when its request fits in
    // `requestBytes`, else the same text with the event list cut after the most events, from the
    // first, that fit. A new device reads only the list and the metadata, takes its device index
    // from the device additions and its password-backup key from the last key generation, and
    // fetches from the server every event after the last one it holds: a list cut anywhere after
    // the last device change and key generation gives it the same log as every other device.
    // PairingDataTooLargeException when even that much does not fit.
    static QByteArray _pairingContentText(const RawPersoVaultContent& content,
                                          std::int64_t requestBytes = kPairingRequestBytes);
    // The size of a pairing transfer's request whose content text has that size: the text
    // encrypted twice in the password format, each time in base64, inside the request's JSON.
    static std::int64_t _pairingRequestBytesFor(std::int64_t contentBytes);

    // Makes this device's index its own in the vault's log before it creates anything: sends
    // its queued addition alone and, when an earlier addition in the log holds the same index,
    // moves to the next free one and tries again. Leaves the whole server log in the list.
    // A device that later finds its index held by another one as well (a device that took it
    // without such a claim) moves on the same way during a synchronisation.
    QCoro::Task<void> claimDeviceIndex(SyncScope* parent = nullptr);

private:
    friend class PersoSynchroMethods;

    // Its rounds, inside the held lock.
    QCoro::Task<void> _claimDeviceIndexSteps();

    // Inside a synchronisation, after the received events were stored and before anything is
    // sent: when another device holds this device's index, moves to a free one, claims it, and
    // queues this device's master password under it.
    QCoro::Task<void> _leaveDeviceIndexHeldByAnother(const std::vector<std::int64_t>& receivedAt);
    // Whether to look for another device holding this device's index: on the first
    // synchronisation, and when an addition of that index came.
    bool _shouldCheckDeviceIndex(const std::vector<std::int64_t>& receivedAt);
    // Whether another device holds this device's index, a device that moved on from it apart.
    bool _deviceIndexHeldByAnother() const;
    // This device's addition under the vault's next device index, with the name, version and
    // date of the addition it leaves, so that every device lists it once, under its new index.
    // The addition left, still queued, is taken out of the queue.
    QCoro::Task<DeviceAdditionEvent> _additionUnderNextIndex();
    // Takes the addition's index as this device's; its queued creations take ids of it, and the
    // addition goes first in the queue.
    void _moveToNewDeviceIndex(DeviceAdditionEvent addition);

    bool _deviceIndexChecked = false;

    PersoVaultOrchestrator& _vault;
};

}  // namespace kelvaro
