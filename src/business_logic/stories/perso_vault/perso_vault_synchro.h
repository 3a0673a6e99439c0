#pragma once
// The synchronisation of a personal vault with the server: this device's events sent, the other
// devices' received, the contacts and shared vaults brought along, and the vault's devices.
// Owned by its vault, whose content and files it works on.

#include "business_logic/business_state/element_states/perso_device_state.h"
#include "foundation/date_time.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <set>
#include <vector>

namespace kelvaro {

class KelvaroEvent;
class PersoVaultOrchestrator;
struct DeviceAdditionEvent;
struct ReceivedEventRead;
class SyncScope;

class PersoVaultSynchro {
public:
    explicit PersoVaultSynchro(PersoVaultOrchestrator& vault) : _vault(vault) {}
    PersoVaultSynchro(const PersoVaultSynchro&) = delete;
    PersoVaultSynchro& operator=(const PersoVaultSynchro&) = delete;

    // Receives the other devices' events, resolves edit conflicts with the queue, sends the
    // queue and the events others miss, saves the vault and reports this device's status. A
    // failure is reported, the vault saved, and the failure thrown again.
    QCoro::Task<void> launchDeviceSynchro(SyncScope* parent = nullptr);
    // The vault's id on the personal server; none while locked or unregistered.
    std::optional<QString> syncId() const;
    // The device synchronisation, then a rebuild of the state even when it failed.
    QCoro::Task<void> launchDeviceSynchroThenRefreshState(SyncScope* parent = nullptr);
    // Device, contacts and shared vaults under one hold of the lock. Gives the failures of the
    // contacts and shared vaults (each a KelvaroException), in the order met; those of the
    // device synchronisation are thrown after the rebuild.
    QCoro::Task<std::vector<std::exception_ptr>> launchFullSynchro(SyncScope* parent = nullptr);
    // Registers on the server a vault that has no synchronisation id yet, and saves it.
    QCoro::Task<void> ensureVaultServerRegistration();
    // Drops the first queued copy equal to the received event (the server's copy of an event
    // this device sent): one received copy cancels one queued copy.
    void dropLocalDuplicatedEvents(const KelvaroEvent& received);
    // Drops the queued events of that kind (variant index) and element dated strictly
    // earlier than the received edit.
    void resolveEditionConflicts(std::size_t kind, const QString& elId, const DateTime& date);

    // Makes this device's index its own in the vault's log before it creates anything: sends
    // its queued addition alone and, when an earlier addition in the log holds the same index,
    // moves to the next free one and tries again. Leaves the whole server log in the list.
    // A device that later finds its index held by another one as well (a device that took it
    // without such a claim) moves on the same way during a synchronisation.
    QCoro::Task<void> claimDeviceIndex(SyncScope* parent = nullptr);

    // --- devices ---
    // The server's statuses of the vault's devices, in its order.
    QCoro::Task<std::vector<DeviceStatus>> getDeviceSyncStatuses();
    // False while locked.
    bool isCurrentDevice(std::int64_t deviceIndex) const;
    // Queues the removal, synchronises it to the other devices, then revokes on the server.
    QCoro::Task<void> revokeDevice(std::int64_t deviceIndex);

private:
    // The steps of launchDeviceSynchro inside the held lock, without its error path.
    QCoro::Task<void> _deviceSynchroSteps();
    // Its rounds, inside the held lock.
    QCoro::Task<void> _claimDeviceIndexSteps();
    // Whether to look for another device holding this device's index: on the first
    // synchronisation, and when an addition of that index came.
    bool _shouldCheckDeviceIndex(const std::vector<std::int64_t>& receivedAt);
    // Whether another device holds this device's index, a device that moved on from it apart.
    bool _deviceIndexHeldByAnother() const;
    // This device's addition under the vault's next device index.
    QCoro::Task<DeviceAdditionEvent> _freshDeviceAddition();
    // Takes the addition's index as this device's; its queued creations take ids of it, and the
    // addition goes first in the queue.
    void _moveToNewDeviceIndex(DeviceAdditionEvent addition);

    // The received events stored in the list, each as a synchronisation takes it (its queued
    // copy dropped, the queue's older edits of its field dropped), then the queue fitted to
    // them; unreadable ones are reported once under the tag. Gives the indexes stored.
    std::vector<std::int64_t> _storeReceivedEvents(std::vector<ReceivedEventRead> read, const QString& tag);
    // The queue made ready for sending after what came: the element counter past this device's
    // ids, queued creations whose id came with another element renumbered, and the queued
    // events about an element that a received creation overtook following it to its new id.
    void _fitQueueToReceived(const std::vector<std::int64_t>& receivedAt);

    // The received events that could not be read, already reported (by server index).
    std::set<std::int64_t> _reportedUnreadableIndexes;
    bool _deviceIndexChecked = false;

    PersoVaultOrchestrator& _vault;
};

}  // namespace kelvaro
