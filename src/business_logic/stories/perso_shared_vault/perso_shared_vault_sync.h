#pragma once
// The synchronisation of one personal shared vault with the personal server: the events other
// devices and recipients added, merged with the local queue; the queue and what other devices
// miss, uploaded; the file saved, the recipients derived again and this device's status sent.
// Owned by its shared vault.

#include "business_logic/external_models/events/event_variant.h"
#include "foundation/date_time.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstddef>

namespace kelvaro {

class PersoSharedVaultOrchestrator;
class SyncScope;

class PersoSharedVaultSync {
public:
    explicit PersoSharedVaultSync(PersoSharedVaultOrchestrator& vault) : _vault(vault) {}
    PersoSharedVaultSync(const PersoSharedVaultSync&) = delete;
    PersoSharedVaultSync& operator=(const PersoSharedVaultSync&) = delete;

    // Brings the shared vault level with the server, inside the device's synchronisation lock
    // (or the caller's hold of it); true when it was revoked or is gone (and has been dropped
    // locally). Other failures are reported, the content saved, and thrown.
    QCoro::Task<bool> synchronizeSharedVault(SyncScope* parent = nullptr);

private:
    // Removes from the queue the first copy of the received event and the equal copies that
    // follow it directly.
    void _dropLocalDuplicatedEvents(const KelvaroEvent& received);
    // Drops the queued events of that kind (variant index) on that element dated strictly earlier.
    void _resolveSharedVaultEditionConflicts(std::size_t kind, const QString& elId, const DateTime& date);
    QCoro::Task<bool> _synchronizeSteps();

    PersoSharedVaultOrchestrator& _vault;
};

}  // namespace kelvaro
