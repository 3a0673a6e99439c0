#pragma once
// The synchronisation of a personal vault with the server: this device's events sent, the other
// devices' received, and the contacts and shared vaults brought along. Owned by its vault, whose
// content and files it works on.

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
struct ReceivedEventRead;
class SyncScope;

class PersoSynchroMethods {
public:
    explicit PersoSynchroMethods(PersoVaultOrchestrator& vault) : _vault(vault) {}
    PersoSynchroMethods(const PersoSynchroMethods&) = delete;
    PersoSynchroMethods& operator=(const PersoSynchroMethods&) = delete;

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
    QCoro::Task<void> _ensureVaultServerRegistration();
    // Drops the first queued copy equal to the received event (the server's copy of an event
    // this device sent): one received copy cancels one queued copy.
    void dropLocalDuplicatedEvents(const KelvaroEvent& received);
    // Drops the queued events of that kind (variant index) and element dated strictly
    // earlier than the received edit.
    void _resolveEditionConflicts(std::size_t kind, const QString& elId, const DateTime& date);

    // Refreshes, once per vault and device, the backups held by contacts and line 2 of the vault
    // file under the newest password-backup key; reports and swallows its own failures.
    QCoro::Task<void> _forceUpdateBackupsIfNeeded();

private:
    // The claim of a device index takes what it reads of the log as a synchronisation does.
    friend class PairingMethods;

    // The steps of launchDeviceSynchro inside the held lock, without its error path.
    QCoro::Task<void> _deviceSynchroSteps();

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

    PersoVaultOrchestrator& _vault;
};

}  // namespace kelvaro
